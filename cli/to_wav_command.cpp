#include <cstdio>

#include "cli/commands.h"
#include "wav/wav_conversion.h"

namespace virelo::cli {

// virelo-cli to-wav FILE [--replace]: the two WAV files of a recording, named
// as the conversion window names them. Existing outputs are replaced only
// with --replace.
int RunToWav(const Arguments& args) {
    const char* usage = "usage: virelo-cli to-wav FILE [--replace]";
    std::vector<std::string> paths;
    bool replace = false;
    for (const std::string& arg : args) {
        if (arg == "--replace")
            replace = true;
        else if (arg.rfind("--", 0) == 0)
            return Fail(usage);
        else
            paths.push_back(arg);
    }
    if (paths.size() != 1)
        return Fail(usage);
    const std::string& recording = paths[0];
    const Result<WavOutputNames> outputs = WavOutputNamesFor(recording);
    if (!outputs)
        return Fail(outputs.message());
    const WavOutputNames& names = outputs.value();
    if (!replace) {
        for (const std::string& path : {names.ripple, names.tide}) {
            if (PathExists(path))
                return Fail(path + " already exists; refusing to replace it (use --replace)");
        }
    }
    if (Status status = CreateRIFF(names.ripple, names.tide, recording); !status.ok())
        return Fail(status.message());
    std::printf("%s\n%s\n", names.ripple.c_str(), names.tide.c_str());
    return 0;
}

}  // namespace virelo::cli
