// virelo-cli: the program's libraries from the command line.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "cli/command.h"
#include "cli/commands.h"
#include "common/program_folder.h"

namespace virelo::cli {

int Fail(const std::string& message) {
    std::fprintf(stderr, "virelo-cli: %s\n", message.c_str());
    return 1;
}

bool PathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace virelo::cli

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs("usage: virelo-cli COMMAND [ARGUMENTS]\ncommands:\n", out);
    for (const auto& command : virelo::cli::CommandTable()) {
        std::fprintf(out, "  virelo-cli %s\n", command.usage);
    }
}

// Runs the command line in virelo-cli-full from the same folder (so that it
// finds the same program folder and device library), in place of this
// process: its output and exit status are the command's.
int RunInFullCommandLine(char** argv) {
    std::string full = virelo::ExecutableFolder() + "/" + virelo::cli::kFullCommandLine;
    argv[0] = full.data();
    execv(full.c_str(), argv);
    return virelo::cli::Fail("cannot run " + full + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    for (const auto& command : virelo::cli::CommandTable()) {
        if (std::strcmp(argv[1], command.name) == 0) {
            if (command.run == nullptr)
                return RunInFullCommandLine(argv);
            return command.run(virelo::cli::Arguments(argv + 2, argv + argc));
        }
    }
    std::fprintf(stderr, "virelo-cli: unknown command '%s'\n", argv[1]);
    PrintUsage(stderr);
    return 2;
}
