#pragma once

// The commands of virelo-cli. Each group lives in its own file and is added
// here with one declaration and one entry of VIRELO_CLI_COMMANDS.

#include "cli/command.h"

namespace virelo::cli {

int RunVersion(const Arguments& args);

}  // namespace virelo::cli

#define VIRELO_CLI_COMMANDS \
    {"version", "version", virelo::cli::RunVersion},
