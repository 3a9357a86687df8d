/*
 * Assembles the help texts from the rows of CommandTable(), so a command added there appears in
 * the program's list with no change here. CommandHelp() builds on UsageLines(), and both full help
 * texts end with the same exit status line.
 */
#include "cli/command_help.h"

#include <cstring>
#include <sstream>

namespace virelo::cli {
namespace {

constexpr const char* kExitStatuses =
    "Stato di uscita: 0 riuscito, 1 non riuscito, 2 comando o argomenti sbagliati.\n";

// Each line of text after a prefix.
std::string EachLine(const char* text, const std::string& prefix) {
    // Every line gets a line break, even a last one that had none; an empty text gives an empty
    // result.
    std::string lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines += prefix + line + "\n";
    return lines;
}

}  // namespace

const Command* FindCommand(const std::string& name) {
    for (const Command& command : CommandTable()) {
        // Rows whose run is null are found too, so check run before calling it.
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

std::string UsageLines(const Command& command) {
    std::string lines = EachLine(command.usage, "     virelo-cli ");
    // "uso: " is as wide as the five spaces it replaces on the first line, which keeps further
    // usage lines aligned below it.
    return lines.replace(0, 5, "uso: ");
}

std::string ProgramHelp() {
    std::string help =
        "uso: virelo-cli COMANDO [ARGOMENTI]\n"
        "     virelo-cli COMANDO --help\n"
        "     virelo-cli --help | --version\n"
        "\n"
        "Registrazioni, note e mark di Virelo dalla riga di comando.\n"
        "\n"
        "Comandi:\n";
    for (const Command& command : CommandTable()) {
        std::string name = command.name;
        // Pads the name to 12 columns but leaves at least two spaces: "info" gets 8, "export-edf"
        // gets 2, and a name of 12 letters would push its summary to column 14.
        name.resize(std::max<size_t>(name.size() + 2, 12), ' ');
        help += "  " + name + command.summary + "\n";
    }
    help +=
        "\n"
        "Le note, i mark e le lacune stanno nel database della cartella dei dati\n"
        "(VIRELO_HOME, se impostata). Dove un comando legge una registrazione o\n"
        "scrive un file, \"-\" indica lo standard input o lo standard output.\n"
        "Ogni comando spiega i suoi argomenti: virelo-cli COMANDO --help.\n\n";
    return help + kExitStatuses;
}

std::string CommandHelp(const Command& command) {
    std::string help = UsageLines(command) + "\n" + std::string(command.summary) + "\n";
    if (std::strlen(command.details) > 0)
        help += "\n" + std::string(command.details);
    return help + "\n" + kExitStatuses;
}

}  // namespace virelo::cli
