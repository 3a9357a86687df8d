#include <cstdio>

#include "cli/commands.h"
#include "common/build_info.h"

namespace virelo::cli {

int RunVersion(const Arguments& args) {
    if (!args.empty()) {
        return Fail("usage: virelo-cli version");
    }
    std::printf("%s\n", build::kVersionText);
    return 0;
}

}  // namespace virelo::cli
