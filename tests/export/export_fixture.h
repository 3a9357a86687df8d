#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/clock.h"
#include "tests/support/file_helpers.h"

namespace virelo::testing {

// A small recording written record by record with the recording layer, with
// a known value for every sample and a known stamp for every record.
struct FixtureRecording {
    std::string settings = "13/12/2005 14:30:15:100:0:20";
    std::string comment = "vaso 2";
    int64_t dataRecords = 3;
    int64_t periodMs = 10;  // for the stamps: record d is written at (d + 1) × 512 samples
    LocalDateTime start{2005, 12, 13, 14, 30, 15};
    std::vector<int64_t> markedRecords;  // file records whose stamp carries "1"
    int64_t trailingBytes = 0;           // a record being written: this much of the next
};

// The stored byte of channel 1..4 at sample index i (from 0) of the fixture:
// different in each channel and walking through all byte values.
int FixtureSample(int64_t i, int channel);

// The stamp time of data record d (from 0): start + (d + 1) × 512 × period.
LocalDateTime FixtureStampTime(const FixtureRecording& fixture, int64_t d);

void WriteFixtureRecording(const std::string& path, const FixtureRecording& fixture);

// The lines of a text, split at CR LF.
std::vector<std::string> CrLfLines(const std::string& text);

// The cells of a CSV row without quoted fields, split at every comma.
std::vector<std::string> CsvCells(const std::string& row);

}  // namespace virelo::testing
