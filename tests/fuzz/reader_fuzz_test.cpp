// Damaged and hostile files fed to the readers: a recording read record by
// record, its header and stamps parsed, exported and converted; a WAV file's
// chunks walked and its frames read. Nothing may crash or read out of
// bounds (the sanitizer build runs this too), and what the readers report
// must agree with the file they were given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/printable_text.h"
#include "export/export_source.h"
#include "recording/block_stamp.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_timing.h"
#include "recording/wav_header.h"
#include "tests/recording/recording_test_support.h"
#include "wav/wav_conversion.h"
#include "wavanalyser/frame_reader.h"
#include "wavanalyser/read_only_file.h"
#include "wavanalyser/wav_layout.h"

namespace virelo::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// Any count above zero in VIRELO_FUZZ_ITERATIONS replaces the standard one, so a longer run needs
// no rebuild. atoi turns text that is not a number into 0, and 0 or a negative count falls back to
// the standard.
int Iterations(int standard) {
    if (const char* asked = std::getenv("VIRELO_FUZZ_ITERATIONS"); asked != nullptr) {
        const int count = std::atoi(asked);
        if (count > 0)
            return count;
    }
    return standard;
}

// Writes the value low byte first, the order RIFF sizes use, and stops at the end of the buffer:
// 0x80000000 becomes 00 00 00 80, and an offset two bytes before the end takes only the low two.
// An offset past the end changes nothing, which Mutate relies on once it has cut the file.
void Put32(Bytes& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4 && at + i < bytes.size(); ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Changes a few bytes, cuts or lengthens the file, or writes extreme values
// where sizes and counts are kept.
Bytes Mutate(Bytes bytes, std::mt19937& random, const std::vector<size_t>& sizeFields) {
    // Draws from 0 to n - 1. Zero is answered without a draw, because n - 1 would wrap to the
    // largest size_t.
    auto below = [&](size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(random);
    };
    const uint32_t extremes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 44, 4104};
    // One to eight changes, each applied to the result of the one before, so a file may be cut and
    // then lengthened with noise.
    const int changes = 1 + static_cast<int>(below(8));
    for (int c = 0; c < changes; ++c) {
        // Six equal draws: a single changed byte has two of them, the other kinds one each. Cases
        // that need a byte to change check for an empty buffer, since an earlier cut may have left
        // nothing.
        switch (below(6)) {
            case 0:
            case 1:
                if (!bytes.empty())
                    bytes[below(bytes.size())] = static_cast<uint8_t>(random());
                break;
            case 2:
                // The + 1 lets the new length be anything from 0 to the present one, and keeps the
                // call valid on an empty buffer.
                bytes.resize(below(bytes.size() + 1));
                break;
            case 3:
                for (size_t n = below(600); n > 0; --n)
                    bytes.push_back(static_cast<uint8_t>(random()));
                break;
            case 4:
                if (!sizeFields.empty()) {
                    // The fields are offsets in the undamaged seed. After a cut they may lie
                    // beyond the end, and Put32 then writes nothing.
                    Put32(bytes, sizeFields[below(sizeFields.size())],
                          below(2) == 0 ? extremes[below(std::size(extremes))]
                                        : static_cast<uint32_t>(random()));
                }
                break;
            default:
                if (!bytes.empty())
                    Put32(bytes, below(bytes.size()), static_cast<uint32_t>(random()));
                break;
        }
    }
    return bytes;
}

Bytes ValidRecording(const TempFolder& folder) {
    const std::string path = folder.file("seme.txt");
    // 1546 is not a multiple of 512, so the seed does not end neatly on a whole block of samples.
    MakeRecording(path, 3 * 512 + 10, "commento del seme");
    return ReadBytes(path);
}

// A WAV file as another program may write it: a LIST chunk of odd size
// before the data.
Bytes ValidWav(int channels, int bits, size_t dataBytes) {
    Bytes bytes(kWavHeaderSize);
    const WavHeader header = MakeWavHeader(0, 0);
    std::copy(header.begin(), header.end(), bytes.begin());
    // Channel count, bytes per frame and bits per sample, patched in the format chunk while it
    // still stands at its plain offsets. Two channels of 16 bits give 2 * 16 / 8 = 4 bytes a
    // frame.
    bytes[22] = static_cast<uint8_t>(channels);
    bytes[32] = static_cast<uint8_t>(channels * bits / 8);
    bytes[34] = static_cast<uint8_t>(bits);
    // The size says 3 while four bytes follow: RIFF pads an odd chunk to an even length and leaves
    // the pad out of the size. A reader that skips only 3 bytes looks for the data chunk one byte
    // too early.
    Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    bytes.insert(bytes.begin() + 36, list.begin(), list.end());
    for (size_t i = 0; i < dataBytes; ++i)
        bytes.push_back(static_cast<uint8_t>(i * 37));
    // Sizes are written last, when the length is final. The RIFF size leaves out its own first 8
    // bytes; the data chunk now starts at 36 + 12 = 48, so its size is at 52.
    Put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    Put32(bytes, 36 + list.size() + 4, static_cast<uint32_t>(dataBytes));
    return bytes;
}

TEST(ReaderFuzz, DamagedRecordingsAreReadWithinTheirBytes) {
    TempFolder folder;
    const Bytes seed = ValidRecording(folder);
    const std::string path = folder.file("danneggiata.txt");
    const WavOutputNames outputs = WavOutputNamesFor(path).value();
    // The settings field, the stamp of record 2 and the record boundaries.
    const std::vector<size_t> places = {513, 513 + 11, 4104 + 5 * 513, 4104, 2 * 4104 - 2};
    // A fixed seed makes a failure repeatable, but each file depends on the draws before it: to
    // see iteration 40 again, run the loop from 0. A larger iteration count begins with the same
    // files.
    std::mt19937 random(20260415);
    const int iterations = Iterations(600);
    int exportable = 0;
    for (int i = 0; i < iterations; ++i) {
        const Bytes bytes = Mutate(seed, random, places);
        WriteBytes(path, bytes);
        // The division drops an unfinished record at the end: with records of 4104 bytes, a file
        // of 9000 counts 2.
        const int64_t whole = static_cast<int64_t>(bytes.size()) / kRecordSize;
        SCOPED_TRACE("iteration " + std::to_string(i) + ", " + std::to_string(bytes.size()) +
                     " bytes");

        RecordingFile file;
        ASSERT_TRUE(file.openForReading(path).ok());
        ASSERT_EQ(file.countRecords(), whole);
        RecordingRecord record;
        for (int64_t n = 1; n <= whole; ++n) {
            ASSERT_TRUE(file.readRecord(n, record).ok());
            // Record 1 is the header, with names, comment and settings; the later ones carry a
            // time stamp and the channel blocks. Results cast to void are parsed only to see that
            // damaged text does no harm.
            if (n == 1) {
                EXPECT_EQ(ComposeFileInfoText("danneggiata.txt", record).rfind("Nome del file:", 0),
                          0u);
                EXPECT_EQ(PrintableLine(HeaderComment(record)).find('\n'), std::string::npos);
                EXPECT_EQ(ReadStartTime(record).empty(), false);
                (void)ParseRecordingTiming(HeaderSettings(record));
            } else {
                EXPECT_EQ(ReadBlockTime(record).size(), 8u);
                (void)ReadStampDateTime(record);
                for (int channel = 1; channel <= kChannelCount; ++channel)
                    EXPECT_EQ(ChannelBlock(record, channel).size(), size_t{kBlockLength});
            }
        }
        // One past the last whole record must fail, even when part of that record is in the file.
        EXPECT_FALSE(file.readRecord(whole + 1, record).ok());

        ExportSource source;
        // Refusing a damaged file is a fair answer. One that opens must count its records without
        // the header, and refuse a range that goes one past them.
        if (source.open(path).ok()) {
            ++exportable;
            EXPECT_EQ(source.dataRecords(), whole - 1);
            std::vector<RecordingRecord> records;
            EXPECT_TRUE(source.read(1, source.dataRecords(), records).ok());
            EXPECT_FALSE(source.read(1, source.dataRecords() + 1, records).ok());
        }

        if (i % 10 == 0) {
            // Converted when its header is still a recording's, refused
            // with a message when not.
            if (Status riff = CreateRIFF(outputs.ripple, outputs.tide, path); riff.ok()) {
                // Each data record adds 512 bytes to either file. The max keeps an empty recording
                // from giving -1, which as a size_t would be enormous.
                const size_t expected =
                    kWavHeaderSize + 512 * static_cast<size_t>(std::max<int64_t>(whole - 1, 0));
                EXPECT_EQ(ReadBytes(outputs.ripple).size(), expected);
                EXPECT_EQ(ReadBytes(outputs.tide).size(), expected);
            } else {
                EXPECT_NE(riff.message().find("non è una registrazione"), std::string::npos)
                    << riff.message();
            }
        }
    }
    // Of 600 files more than 60 must open, or the export checks above would have hardly run.
    EXPECT_GT(exportable, iterations / 10);
}

TEST(ReaderFuzz, DamagedWavHeadersGiveALayoutInsideTheFileOrAFault) {
    TempFolder folder;
    const std::string path = folder.file("danneggiato.wav");
    // The second seed has 401 bytes of 4-byte frames, 100 frames and one byte over; the third has
    // no data at all.
    const Bytes seeds[] = {ValidWav(1, 8, 300), ValidWav(2, 16, 401), ValidWav(1, 16, 0)};
    // RIFF size, format chunk size, LIST size, data size of the seeds.
    const std::vector<size_t> places = {4, 16, 40, 52, 22, 24, 32, 34};
    std::mt19937 random(20260416);
    const int iterations = Iterations(1000);
    int layoutsRead = 0;
    for (int i = 0; i < iterations; ++i) {
        const Bytes bytes =
            Mutate(seeds[static_cast<size_t>(i) % std::size(seeds)], random, places);
        WriteBytes(path, bytes);
        SCOPED_TRACE("iteration " + std::to_string(i) + ", " + std::to_string(bytes.size()) +
                     " bytes");

        ReadOnlyFile file;
        Status opened = file.open(path);
        ASSERT_TRUE(opened.ok()) << opened.message();
        const WavReadResult result = ReadWavLayout(file);
        if (result.fault != WavFault::None)
            continue;
        ++layoutsRead;
        const WavLayout& layout = result.layout;
        const int64_t size = static_cast<int64_t>(bytes.size());
        ASSERT_TRUE(layout.format.channels == 1 || layout.format.channels == 2);
        ASSERT_TRUE(layout.format.bitsPerSample == 8 || layout.format.bitsPerSample == 16);
        ASSERT_GT(layout.format.frameBytes(), 0);
        ASSERT_GE(layout.dataStart, 0);
        ASSERT_GE(layout.dataBytes, 0);
        // A data size of 0xFFFFFFFF in the file must be cut to what is there or reported as a
        // fault, not handed on.
        ASSERT_LE(layout.dataStart + layout.dataBytes, size);
        ASSERT_LE(layout.frames * layout.format.frameBytes(), layout.dataBytes);

        // Frames are counted as the callback receives them, so the total returned is checked
        // against what was really delivered.
        int64_t handed = 0;
        const Result<int64_t> read =
            ReadFrames(file, layout, 0, layout.frames,
                       [&](const uint8_t*, int64_t frames) { handed += frames; });
        ASSERT_TRUE(read.ok()) << read.message();
        EXPECT_EQ(read.value(), layout.frames);
        EXPECT_EQ(handed, layout.frames);
        // Starting exactly at the end is allowed and gives 0 frames, not an error.
        EXPECT_EQ(
            ReadFrames(file, layout, layout.frames, 10, [](const uint8_t*, int64_t) {}).value(), 0);
    }
    // Enough damaged files still open for the checks above to mean something.
    EXPECT_GT(layoutsRead, iterations / 10);
}

}  // namespace
}  // namespace virelo::testing
