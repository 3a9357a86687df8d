#pragma once

#include <cstdint>
#include <string>

#include "common/status.h"

namespace virelo {

class AnnotationStore;

// What joining a series made.
struct JoinedSeries {
    int files = 0;
    int64_t samples = 0;
    int gaps = 0;
    int marks = 0;
};

// Joins the files of the series anyFile belongs to, in order, into one new
// recording at outPath, so that everything that reads a recording (the
// exports, the listing, playback, the conversion) reads the series as one:
// the first file's header, every sample of every file (the tails of the
// middle files included) at its tick, the time between files and the gaps
// stored for each file as gaps of the joined recording, and each file's
// marks with their comments on the joined record that holds their first
// sample. The gaps and marks go to db under the new title (with no db, only
// the time between files is known and nothing is stored). The files must
// have one rate; outPath must be a new name.
Result<JoinedSeries> JoinSeries(const std::string& anyFile, const std::string& outPath,
                                AnnotationStore* db);

}  // namespace virelo
