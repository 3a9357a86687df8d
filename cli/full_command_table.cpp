// virelo-cli-full runs every command.

#include "cli/command_table.h"

namespace virelo::cli {
namespace {

#define VIRELO_CLI_HERE(function) function
const Command kCommands[] = {VIRELO_CLI_COMMAND_ROWS(VIRELO_CLI_HERE)};

}  // namespace

std::span<const Command> CommandTable() {
    return kCommands;
}

}  // namespace virelo::cli
