#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace virelo::testing {

// A file's bytes, whole; writing replaces the file. ReadBytes and
// WriteBytes throw when the file cannot be read or written; ReadText gives
// an empty text for a file that is not there.
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& bytes);

// What a program run printed and how it ended.
struct ProgramRun {
    int status = -1;  // exit status, -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs a program (a path, or a name looked up on PATH) with its arguments,
// without a shell, with VIRELO_HOME set to home when home is not empty.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& home = "");

}  // namespace virelo::testing
