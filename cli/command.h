#pragma once

#include <span>
#include <string>
#include <vector>

namespace virelo::cli {

using Arguments = std::vector<std::string>;

// The exit status of every command: 0 done, 1 failed, 2 wrongly called.
enum ExitStatus : int { kDone = 0, kFailed = 1, kWronglyCalled = 2 };

// One command of virelo-cli. run() gets the words after the command name and
// returns the exit status; messages go to standard error.
struct Command {
    const char* name;
    // Its forms after "virelo-cli ", one per line: "info FILE".
    const char* usage;
    // What it does, in one line.
    const char* summary;
    // Its arguments and options, one "  NAME  what it is" line each; may be
    // empty.
    const char* details;
    int (*run)(const Arguments& args);  // null: run by virelo-cli-full
};

// Every command of this executable, in the order the usage text lists
// them: virelo-cli's table leaves out (null run) what virelo-cli-full runs.
std::span<const Command> CommandTable();

// The executable that runs every command, beside virelo-cli.
constexpr const char* kFullCommandLine = "virelo-cli-full";

// Prints "virelo-cli: <message>" to standard error, its control characters
// escaped (a file name or a stored text cannot send the terminal commands).
void Tell(const std::string& message);

// Tells the message and returns kFailed.
int Fail(const std::string& message);

// Text from a file, the database or the command line as one printable line:
// a stored line break (CR LF or LF) as "\n", a lone CR as "\r", any other
// control character escaped.
std::string Printable(const std::string& text);

// A command called wrongly: prints "virelo-cli: <problem>" and the
// command's usage to standard error and returns kWronglyCalled.
int WronglyCalled(const std::string& command, const std::string& problem);

// Prints a warning, "virelo-cli: attenzione: <message>", to standard error.
void Warn(const std::string& message);

// True when anything of that name exists: a file, a folder, or a link, even
// one that points nowhere.
bool PathExists(const std::string& path);

}  // namespace virelo::cli
