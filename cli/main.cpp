// virelo-cli: the program's libraries from the command line.

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/command.h"
#include "cli/command_help.h"
#include "cli/commands.h"
#include "common/build_info.h"
#include "common/printable_text.h"
#include "common/program_folder.h"

namespace virelo::cli {

std::string Printable(const std::string& text) {
    std::string lines;
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;  // CR LF: one line break
        lines += text[i];
    }
    return PrintableLine(lines);
}

void Tell(const std::string& message) {
    std::fprintf(stderr, "virelo-cli: %s\n", Printable(message).c_str());
}

int Fail(const std::string& message) {
    Tell(message);
    return kFailed;
}

int WronglyCalled(const std::string& command, const std::string& problem) {
    Tell(problem);
    if (const Command* found = FindCommand(command))
        std::fputs(UsageLines(*found).c_str(), stderr);
    std::fprintf(stderr, "Per saperne di più: virelo-cli %s --help\n", command.c_str());
    return kWronglyCalled;
}

void Warn(const std::string& message) {
    Tell("attenzione: " + message);
}

bool PathExists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace virelo::cli

namespace {

bool AsksForHelp(const std::string& word) {
    return word == "--help" || word == "-h";
}

// Whether the words after the command ask for its help: -h or --help
// before a "--" that ends the options.
bool CommandHelpAsked(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        if (AsksForHelp(argv[i]))
            return true;
    }
    return false;
}

// Where virelo-cli-full is: beside virelo-cli in the build tree, in the
// installed library folder once installed (it is no command of its own).
std::string FullCommandLinePath() {
    const std::string folder = virelo::ExecutableFolder();
    const std::string beside = folder + "/" + virelo::cli::kFullCommandLine;
    if (access(beside.c_str(), X_OK) == 0)
        return beside;
    return virelo::InstalledLibraryFolder() + "/" + virelo::cli::kFullCommandLine;
}

// Runs the command line in virelo-cli-full in place of this process: its
// output and exit status are the command's. It is handed this program's
// data folder, so that both work on the same database wherever each lies.
int RunInFullCommandLine(char** argv) {
    if (std::getenv(virelo::kProgramFolderVariable) == nullptr) {
        if (virelo::Result<std::string> folder = virelo::ProgramFolder(); folder.ok())
            setenv(virelo::kProgramFolderVariable, folder.value().c_str(), 1);
    }
    std::string full = FullCommandLinePath();
    argv[0] = full.data();
    execv(full.c_str(), argv);
    return virelo::cli::Fail("impossibile avviare " + full + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
    using namespace virelo::cli;
    if (argc < 2) {
        std::fputs(ProgramHelp().c_str(), stderr);
        return kWronglyCalled;
    }
    const std::string first = argv[1];
    if (AsksForHelp(first) || first == "help") {
        std::fputs(ProgramHelp().c_str(), stdout);
        return kDone;
    }
    if (first == "--version") {
        std::printf("virelo-cli %s\n", virelo::build::kVersionText);
        return kDone;
    }
    const Command* command = FindCommand(first);
    if (command == nullptr) {
        Tell("comando sconosciuto '" + first + "'");
        std::fputs("Per l'elenco dei comandi: virelo-cli --help\n", stderr);
        return kWronglyCalled;
    }
    if (CommandHelpAsked(argc, argv)) {
        std::fputs(CommandHelp(*command).c_str(), stdout);
        return kDone;
    }
    if (command->run == nullptr)
        return RunInFullCommandLine(argv);
    return command->run(Arguments(argv + 2, argv + argc));
}
