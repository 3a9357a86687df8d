// Reading the samples the analyser transforms, and the sample bytes that
// playback sends, from the file through their own handles.

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/wavanalyser/wav_bytes.h"
#include "wavanalyser/analysis_samples.h"
#include "wavanalyser/pcm_range_reader.h"

namespace virelo::testing {
namespace {

// Frame f of channel c holds a value that names both.
int Tagged(int64_t f, int c, int bits) {
    // The remainder keeps the value in an unsigned byte. Frame 1000 of channel 1 gives 3100 % 256
    // = 28, while channel 0 gives 184.
    if (bits == 8)
        return static_cast<int>((f * 3 + c * 100) % 256);
    // Stays within 16 bits for the 2000 frames used here: from -5000 at frame 0 of channel 0 to
    // 28,993 at frame 1999 of channel 1.
    return static_cast<int>(f * 7 - 5000 + c * 20000);
}

struct Opened {
    ReadOnlyFile file;
    WavLayout layout;
};

// Uses EXPECT because the ASSERT macros work only in functions returning void. After a failure it
// still returns, and the calling test goes on.
Opened OpenWav(const std::string& path) {
    Opened opened;
    EXPECT_TRUE(opened.file.open(path).ok());
    WavReadResult read = ReadWavLayout(opened.file);
    EXPECT_EQ(read.fault, WavFault::None);
    opened.layout = read.layout;
    return opened;
}

TEST(AnalysisSamples, TheChosenChannelFromBeginning) {
    TempFolder folder;
    struct Case {
        int channels, bits, channel;
    };
    const Case cases[] = {{1, 8, 0}, {1, 16, 0}, {2, 8, 0}, {2, 8, 1}, {2, 16, 0}, {2, 16, 1}};
    for (const Case& c : cases) {
        const std::string path = folder / "tagged.wav";
        const int bits = c.bits;
        WriteWav(path, {1, c.channels, 8000, c.bits, {}}, 2000,
                 [bits](int64_t f, int ch) { return Tagged(f, ch, bits); });
        Opened opened = OpenWav(path);
        Result<AnalysisSamples> read =
            ReadAnalysisSamples(opened.file, opened.layout, 1000, 64, c.channel);
        ASSERT_TRUE(read.ok()) << read.message();
        const AnalysisSamples& samples = read.value();
        ASSERT_EQ(samples.values.size(), 64u);
        EXPECT_EQ(samples.framesInFile, 64);
        for (int i = 0; i < 64; ++i) {
            const int raw = Tagged(1000 + i, c.channel, c.bits);
            // 8-bit WAV samples are unsigned with silence at 128, so a raw 28 is expected as -100.
            // 16-bit samples are signed already and stay as they are.
            const double want = c.bits == 8 ? raw - 128 : raw;
            ASSERT_EQ(samples.values[static_cast<size_t>(i)], want)
                << c.channels << "ch " << c.bits << "bit channel " << c.channel << " i " << i;
        }
    }
}

TEST(AnalysisSamples, PastTheEndOfTheFileIsSilence) {
    TempFolder folder;
    WriteWav(folder / "short.wav", {}, 20, [](int64_t, int) { return 200; });
    Opened opened = OpenWav(folder / "short.wav");
    // Reading 32 frames from frame 4 of a 20-frame file finds 16, so indexes 0 to 15 hold 200 -
    // 128 = 72 and 16 to 31 are filled with zero.
    Result<AnalysisSamples> read = ReadAnalysisSamples(opened.file, opened.layout, 4, 32, 0);
    ASSERT_TRUE(read.ok()) << read.message();
    const AnalysisSamples& samples = read.value();
    EXPECT_EQ(samples.framesInFile, 16);
    EXPECT_EQ(samples.values[15], 72);
    EXPECT_EQ(samples.values[16], 0);
    EXPECT_EQ(samples.values[31], 0);
}

TEST(PcmRangeReader, TheRangesBytesAndNoMore) {
    TempFolder folder;
    WriteWav(folder / "stereo.wav", {1, 2, 8000, 16, {}}, 1000,
             [](int64_t f, int c) { return Tagged(f, c, 16); });
    Opened opened = OpenWav(folder / "stereo.wav");
    PcmRangeReader reader;
    // The range is a first frame and a count: frames 100 to 349.
    ASSERT_TRUE(reader.open(folder / "stereo.wav", opened.layout, {100, 250}).ok());
    std::vector<uint8_t> all;
    std::vector<uint8_t> block(403);  // not a whole number of frames
    for (;;) {
        const Result<int64_t> read = reader.read(block.data(), static_cast<int64_t>(block.size()));
        ASSERT_TRUE(read.ok()) << read.message();
        const int64_t got = read.value();
        // Zero bytes read marks the end of the range.
        if (got == 0)
            break;
        // A frame is two channels of two bytes. Though 403 bytes are on offer, a read must hand
        // over whole frames only.
        EXPECT_EQ(got % 4, 0);
        all.insert(all.end(), block.begin(), block.begin() + got);
    }
    ASSERT_EQ(all.size(), 250u * 4);
    // Rebuilds a sample from its low byte and then its high byte. Frame 249 of channel 1 starts at
    // 249 * 4 + 2 = 998, the last two of the 1000 bytes.
    const auto value = [&](size_t frame, int c) {
        const size_t at = frame * 4 + static_cast<size_t>(c) * 2;
        return static_cast<int16_t>(all[at] | all[at + 1] << 8);
    };
    EXPECT_EQ(value(0, 0), Tagged(100, 0, 16));
    EXPECT_EQ(value(0, 1), Tagged(100, 1, 16));
    EXPECT_EQ(value(249, 1), Tagged(349, 1, 16));
    // Rewinding returns to the start of the range, frame 100, and not to the start of the file.
    reader.rewind();
    ASSERT_EQ(reader.read(block.data(), 4).value(), 4);
    EXPECT_EQ(static_cast<int16_t>(block[0] | block[1] << 8), Tagged(100, 0, 16));
}

TEST(PcmRangeReader, AFileThatCannotBeOpenedSaysWhy) {
    PcmRangeReader reader;
    Status opened = reader.open("/nonexistent/file.wav", WavLayout{}, {0, 10});
    EXPECT_FALSE(opened.ok());
    EXPECT_FALSE(opened.message().empty());
}

}  // namespace
}  // namespace virelo::testing
