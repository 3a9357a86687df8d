#pragma once

#include "annotations/annotation_store.h"
#include "common/status.h"

namespace virelo {

// What a copy between stores wrote (rows already the same are not counted).
struct CopyCounts {
    int titles = 0;    // titles read from the source
    int marks = 0;     // marks added
    int comments = 0;  // mark comments stored
    int notes = 0;     // recording notes stored
    int knobs = 0;     // knob settings stored
    int gaps = 0;      // titles whose gaps were written
    int events = 0;    // titles whose event marks were written
    int skipped = 0;   // marks without a record number, which no store can address
};

// Copies every mark, comment, recording note, knob setting, gap and event
// mark from one store to another, title by title: what the target lacks
// is added, what differs takes the source's value, what the target has
// beyond the source stays. Running it twice changes nothing the second
// time. The first failure stops it and is returned.
Result<CopyCounts> CopyAnnotations(AnnotationStore& from, AnnotationStore& to);

}  // namespace virelo
