#pragma once

#include <memory>

#include "annotations/annotation_store.h"
#include "common/status.h"

namespace virelo {

// The annotation store the user chose (the SQLite file in the program's
// folder, or the lab's server), not yet opened.
Result<std::unique_ptr<AnnotationStore>> ChosenStore();

// The same for a command that only reads: null when nothing is stored yet
// (no SQLite file), so that reading makes none.
Result<std::unique_ptr<AnnotationStore>> ChosenStoreToRead();

}  // namespace virelo
