#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cli/command.h"
#include "common/status.h"

namespace virelo::cli {

// What `record` is asked to do, from its command line or from a recorder's
// settings file.
struct RecordOptions {
    std::string path;               // the recording, or the series' name with --split
    std::optional<double> seconds;  // nothing: until stopped (a series only)
    std::string rate = "100";       // as written into the header
    double samplesPerSecond = 100;
    std::string comment;
    bool wav = false;
    std::optional<int64_t> splitSeconds;  // a series, switching every so many seconds
    std::string recorder;                 // empty: the user's default recorder
    std::string source;                   // empty: the server's own choice
    int64_t diskMarginSeconds = 600;      // below it the recording stops
};

// The options of `record` on its command line: `record OUT --seconds N` or
// `record NAME --split P [--seconds N]`, or `record --settings FILE`.
Result<RecordOptions> ParseRecordOptions(const Arguments& args);

// A recorder's settings file: lines "key = value" ("#" begins a comment),
// with the keys source, rate, folder, split, comment, recorder (the name of
// the recorder and of its series, in folder; the file's name before its
// first "." when not given), wav (yes or no), seconds and disk-margin
// (minutes). folder is required.
Result<RecordOptions> ReadRecorderSettings(const std::string& path);

}  // namespace virelo::cli
