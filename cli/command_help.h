#pragma once

// The help texts of virelo-cli, printed by --help and written into its
// manual page, so that the two never disagree.

#include <cstdio>
#include <string>

#include "cli/command.h"

namespace virelo::cli {

// The program's help: its usage, every command with its summary, the exit
// statuses.
std::string ProgramHelp();
// The short usage printed after a wrong call: "uso: virelo-cli ..." lines.
std::string UsageLines(const Command& command);
// One command's help: its usage, summary and details.
std::string CommandHelp(const Command& command);
// The command of that name, or null.
const Command* FindCommand(const std::string& name);

}  // namespace virelo::cli
