/*
 * Prints the spectrum of one data record as fixed-point decimals. The record number is checked as
 * text first and against the file's record count once the file is open. The chosen record's
 * channel 1 block then goes through ComputeBlockSpectrum, and its bands are printed from 1 to
 * kBandCount.
 */
#include <cstdio>
#include <string>

#include "analysis/block_fourier.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/stream_file.h"
#include "recording/recording_file.h"
#include "recording/recording_probe.h"

namespace virelo::cli {
namespace {

bool ParseRecordNumber(const std::string& text, int64_t& number) {
    // Eighteen digits always fit in 64 signed bits, so stoll cannot throw. A sign or a space is
    // refused as well, being no digit.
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
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("spectrum", parsed.message());
    const std::vector<std::string>& operands = parsed.value().operands;
    if (operands.size() != 2)
        return WronglyCalled("spectrum", "spectrum vuole una registrazione e un record");
    int64_t number = 0;
    if (!ParseRecordNumber(operands[1], number))
        return WronglyCalled("spectrum", "RECORD è un numero intero, non '" + operands[1] + "'");
    Result<StreamFile> input = StreamFile::Input(operands[0], kStandardInputName);
    if (!input)
        return Fail(input.message());
    const std::string& path = input.value().path();
    // Opened first: its message tells a folder or a pipe for what it is.
    RecordingFile file;
    if (Status status = file.openForReading(path); !status.ok())
        return Fail(status.message());
    if (Result<RecordingRecord> header = ReadRecordingHeader(path); !header)
        return Fail(header.message());
    const int64_t records = file.countRecords();
    // Record 1 is the header, so data records start at 2 and a count below 2 means there are none
    // to offer.
    if (number < 2 || number > records) {
        if (records < 2)
            return Fail(operands[0] + " non ha record di dati");
        return Fail("il record " + operands[1] + " non c'è: i record di dati di " + operands[0] +
                    " vanno da 2 a " + std::to_string(records));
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
        // The sign is printed apart because a whole part of zero would lose it: with a scale of
        // 10000, -5000 units give whole 0 and fraction -5000, shown as -0.5000. The fraction is
        // padded to keep its leading zeros.
        std::printf("%s%lld.%04lld\n", units < 0 ? "-" : "", whole < 0 ? -whole : whole,
                    fraction < 0 ? -fraction : fraction);
    }
    return kDone;
}

}  // namespace virelo::cli
