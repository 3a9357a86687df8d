/*
 * Prints the build's version text on one line and treats any argument as a wrong call.
 */
#include <cstdio>

#include "cli/commands.h"
#include "common/build_info.h"

namespace virelo::cli {

int RunVersion(const Arguments& args) {
    if (!args.empty())
        return WronglyCalled("version", "version non vuole argomenti");
    std::printf("%s\n", build::kVersionText);
    return kDone;
}

}  // namespace virelo::cli
