// virelo-cli runs the commands that need neither Qt nor the annotation
// database itself, and starts as fast as a plain C++ program; it hands the
// others to virelo-cli-full beside it.

#include "cli/command_table.h"

namespace virelo::cli {
namespace {

#define VIRELO_CLI_IN_FULL_ONLY(function) nullptr
const Command kCommands[] = {VIRELO_CLI_COMMAND_ROWS(VIRELO_CLI_IN_FULL_ONLY)};

}  // namespace

std::span<const Command> CommandTable() {
    return kCommands;
}

}  // namespace virelo::cli
