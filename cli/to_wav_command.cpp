#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "wav/wav_conversion.h"

namespace virelo::cli {

// virelo-cli to-wav FILE [--replace]: the two WAV files of a recording, named
// as the conversion window names them. Existing outputs are replaced only
// with --replace.
int RunToWav(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args, {{"--replace"}});
    if (!parsed)
        return WronglyCalled("to-wav", parsed.message());
    if (parsed.value().operands.size() != 1)
        return WronglyCalled("to-wav", "to-wav vuole una registrazione");
    const std::string& recording = parsed.value().operands[0];
    const Result<WavOutputNames> outputs = WavOutputNamesFor(recording);
    if (!outputs)
        return Fail(outputs.message());
    const WavOutputNames& names = outputs.value();
    if (!parsed.value().has("--replace")) {
        for (const std::string& path : {names.ripple, names.tide}) {
            if (PathExists(path))
                return Fail(path + " esiste già: non viene sostituito senza --replace");
        }
    }
    if (Status status = CreateRIFF(names.ripple, names.tide, recording); !status.ok())
        return Fail(status.message());
    std::printf("%s\n%s\n", Printable(names.ripple).c_str(), Printable(names.tide).c_str());
    return kDone;
}

}  // namespace virelo::cli
