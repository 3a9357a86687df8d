#pragma once

#include <span>
#include <string>
#include <vector>

namespace virelo::cli {

using Arguments = std::vector<std::string>;

// One command of virelo-cli. run() gets the words after the command name and
// returns the exit status; errors go to standard error with a non-zero status.
struct Command {
    const char* name;
    const char* usage;                  // e.g. "info FILE"
    int (*run)(const Arguments& args);  // null: run by virelo-cli-full
};

// Every command of this executable, in the order the usage text lists
// them: virelo-cli's table leaves out (null run) what virelo-cli-full runs.
std::span<const Command> CommandTable();

// The executable that runs every command, beside virelo-cli.
constexpr const char* kFullCommandLine = "virelo-cli-full";

// Prints "virelo-cli: <message>" to standard error and returns 1.
int Fail(const std::string& message);

// True when anything of that name exists: a file, a folder, or a link, even
// one that points nowhere.
bool PathExists(const std::string& path);

}  // namespace virelo::cli
