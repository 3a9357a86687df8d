#pragma once

#include <memory>
#include <string>

#include "annotations/annotation_store.h"
#include "common/status.h"
#include "labdb/database_choice.h"

namespace virelo {

// The store the user chose (ChosenDatabase): the SQLite file in the
// program's folder, or the lab's PostgreSQL server. Nothing is opened yet.
Result<std::unique_ptr<AnnotationStore>> MakeAnnotationStore(const std::string& programFolder);

// The same for a given choice. The server's store keeps the changes made
// while it is out of reach in a queue in the program's folder (none without
// a folder).
std::unique_ptr<AnnotationStore> MakeAnnotationStore(const std::string& programFolder,
                                                     const DatabaseChoice& choice);

}  // namespace virelo
