#include <cstdio>
#include <string>

#include "analysis/block_fourier.h"
#include "cli/commands.h"
#include "recording/recording_file.h"

namespace virelo::cli {
namespace {

bool ParseRecordNumber(const std::string& text, int64_t& number) {
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    number = std::stoll(text);
    return true;
}

}  // namespace

// virelo-cli spectrum FILE RECORD: the 256 values of the spectrum of a data
// record's channel 1, one per line with four decimals.
int RunSpectrum(const Arguments& args) {
    if (args.size() != 2)
        return Fail("usage: virelo-cli spectrum FILE RECORD");
    int64_t number = 0;
    if (!ParseRecordNumber(args[1], number)) {
        return Fail("RECORD must be a whole number, not '" + args[1] + "'");
    }
    RecordingFile file;
    if (Status status = file.openForReading(args[0]); !status.ok()) {
        return Fail(status.message());
    }
    const int64_t records = file.countRecords();
    if (number < 2 || number > records) {
        if (records < 2)
            return Fail(args[0] + " holds no data record");
        return Fail("record " + args[1] + " out of range: the data records of " + args[0] +
                    " are 2 to " + std::to_string(records));
    }
    RecordingRecord record;
    if (Status status = file.readRecord(number, record); !status.ok()) {
        return Fail(status.message());
    }

    BandSpectrum spectrum;
    ComputeBlockSpectrum(AnalysisBlock::FromBytes(ChannelBlock(record, 1)), spectrum);
    for (int j = 1; j <= kBandCount; ++j) {
        const long long units = spectrum.unitsAt(j);
        const long long whole = units / kFixedPointScale;
        const long long fraction = units % kFixedPointScale;
        std::printf("%s%lld.%04lld\n", units < 0 ? "-" : "", whole < 0 ? -whole : whole,
                    fraction < 0 ? -fraction : fraction);
    }
    return 0;
}

}  // namespace virelo::cli
