#include <cstdio>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "recording/recording_file.h"
#include "recording/recording_probe.h"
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
    // What the file is comes first: a device or a text file is told as
    // such, whatever its name.
    RecordingFile file;
    if (Status opened = file.openForReading(recording); !opened.ok())
        return Fail(opened.message());
    if (Result<RecordingRecord> header = ReadRecordingHeader(recording); !header)
        return Fail(header.message());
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
