#include <cstdio>

#include "cli/commands.h"

namespace virelo::cli {

int RunVersion(const Arguments& args) {
    if (!args.empty()) {
        return Fail("usage: virelo-cli version");
    }
    std::printf("%d.%d.%d\n", VIRELO_VERSION_MAJOR, VIRELO_VERSION_MINOR, VIRELO_VERSION_PATCH);
    return 0;
}

}  // namespace virelo::cli
