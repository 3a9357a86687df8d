#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace virelo::testing {

// An EDF(+) file read the way the standard lays it out, without any of the
// program's own code: the header's fixed-width ASCII fields as they stand
// (padding included), each signal's 16-bit little-endian samples, and the
// raw bytes that the "EDF Annotations" signal holds in each data record.
struct EdfSignalFields {
    std::string label, transducer, dimension, physicalMin, physicalMax, digitalMin, digitalMax,
        prefiltering, samplesPerRecord, reserved;
};

struct EdfFile {
    std::string version, patient, recording, startDate, startTime, headerBytes, reserved,
        dataRecords, duration, signalCount;
    std::vector<EdfSignalFields> signalFields;
    std::vector<std::vector<int16_t>> samples;   // by signal, all records in a row
    std::vector<std::string> annotationRecords;  // by data record
    std::string headerText;                      // the whole header
    int64_t fileSize = 0;
};

// Reads path; nothing (with *error) when its sizes do not agree.
std::optional<EdfFile> ReadEdf(const std::string& path, std::string* error);

// A field without the spaces that pad it on the right.
std::string Trimmed(const std::string& field);

// One time-stamped annotation list: onset, optional duration, texts.
struct Tal {
    std::string onset;
    std::string duration;
    std::vector<std::string> texts;
    bool operator==(const Tal&) const = default;
};

// The TALs of one data record's annotation bytes: each ends in 0x14 0x00,
// the rest of the record is 0x00. Nothing (with *error) when malformed.
std::optional<std::vector<Tal>> ParseTals(const std::string& bytes, std::string* error);

}  // namespace virelo::testing
