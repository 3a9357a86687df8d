#include <cstdio>

#include "cli/commands.h"
#include "wav/wav_conversion.h"

namespace virelo::cli {

// virelo-cli to-wav FILE: the two WAV files of a recording, named as the
// conversion window names them.
int RunToWav(const Arguments& args) {
    if (args.size() != 1)
        return Fail("usage: virelo-cli to-wav FILE");
    const Result<WavOutputNames> outputs = WavOutputNamesFor(args[0]);
    if (!outputs)
        return Fail(outputs.message());
    const WavOutputNames& names = outputs.value();
    if (Status status = CreateRIFF(names.ripple, names.tide, args[0]); !status.ok()) {
        return Fail(status.message());
    }
    std::printf("%s\n%s\n", names.ripple.c_str(), names.tide.c_str());
    return 0;
}

}  // namespace virelo::cli
