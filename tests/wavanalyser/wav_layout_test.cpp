// Finding the format and the samples of a WAV file: the chunk walk, the
// files it must still open, and every way a file can be unusable.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"
#include "tests/wavanalyser/wav_bytes.h"
#include "wavanalyser/wav_layout.h"

namespace virelo::testing {
namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<uint8_t> Filled(size_t n, uint8_t value) {
    return std::vector<uint8_t>(n, value);
}

// Each call writes to the same path, so a loop of cases needs only one folder; a limit cuts the
// file to that many bytes. The open is checked with EXPECT_TRUE because an ASSERT macro returns
// without a value and would not compile in a function that returns a result.
WavReadResult Read(const TempFolder& folder, const WavBytes& wav,
                   std::optional<size_t> limit = std::nullopt) {
    const std::string path = folder / "file.wav";
    wav.writeTo(path, limit);
    ReadOnlyFile file;
    EXPECT_TRUE(file.open(path).ok());
    return ReadWavLayout(file);
}

// The defaults are 1 channel, 8000 frames a second, 8 bits and a block align of 1, so one byte is
// one frame.
const FormatFields kMono8{};

TEST(WavLayout, TheConversionsFormatOpensWithEveryField) {
    TempFolder folder;
    WavReadResult r = Read(folder, WavBytes().format(kMono8).data(Filled(8000, 128)));
    ASSERT_EQ(r.fault, WavFault::None);
    EXPECT_EQ(r.layout.format.channels, 1);
    EXPECT_EQ(r.layout.format.sampleRate, 8000u);
    EXPECT_EQ(r.layout.format.bitsPerSample, 8);
    EXPECT_EQ(r.layout.format.blockAlign, 1);
    // The RIFF header takes 12 bytes, the format chunk 24 (8 of header, 16 of fields) and the
    // header of the data chunk 8, which makes 44.
    EXPECT_EQ(r.layout.dataStart, 44);
    EXPECT_EQ(r.layout.frames, 8000);
    EXPECT_FALSE(r.layout.foundByByteScan);
}

// Files whose samples lie elsewhere than byte 44: the walk finds them.
TEST(WavLayout, ChunksBeforeTheDataAreWalkedOver) {
    // A frame is 2 channels of 2 bytes, so the 400 and 40 data bytes below give 100 and 10 frames.
    const FormatFields stereo16{1, 2, 44100, 16, {}};
    struct Case {
        const char* name;
        WavBytes wav;
        int64_t dataStart;
        int64_t frames;
        bool byScan = false;
    };
    // A LIST chunk whose text holds "data" at a 4-byte boundary: taking it
    // for the data chunk would read the text as samples.
    std::vector<uint8_t> listWithData = Bytes("INFOICMT");
    for (uint8_t b : std::vector<uint8_t>{12, 0, 0, 0})
        listWithData.push_back(b);
    // The word lands on byte 56: 36 bytes up to the LIST chunk, 8 for its header, 8 for "INFOICMT"
    // and 4 for the size. The four spaces after it would be read as a huge chunk size.
    for (uint8_t b : Bytes("data    xyz."))
        listWithData.push_back(b);
    std::vector<uint8_t> software = Bytes("INFOISFT");
    for (uint8_t b : std::vector<uint8_t>{6, 0, 0, 0})
        software.push_back(b);
    for (uint8_t b : Bytes("virelo"))
        software.push_back(b);
    // Each dataStart is the sum of what lies before the samples: the 12-byte RIFF header, then the
    // chunks, each with its own 8-byte header. The odd chunk of 3 bytes takes 12 bytes with its
    // pad byte and 11 without, so the samples start at byte 56 or 55 and the walk has to cope with
    // both.
    const Case cases[] = {
        {"18-byte format chunk and a LIST chunk",
         WavBytes().format(kMono8, 18).chunk("LIST", software).data(Filled(100, 128)),
         12 + 26 + 8 + 18 + 8, 100},
        {"200-byte metadata chunk without a d",
         WavBytes().format(kMono8).chunk("bext", Filled(200, 'x')).data(Filled(50, 128)), 44 + 208,
         50},
        {"a chunk that says data inside its text",
         WavBytes().format(kMono8).chunk("LIST", listWithData).data(Filled(30, 128)),
         36 + 8 + static_cast<int64_t>(listWithData.size()) + 8, 30},
        {"odd chunk with its pad byte",
         WavBytes().format(kMono8).chunk("note", Bytes("abc")).data(Filled(10, 128)), 36 + 12 + 8,
         10},
        {"odd chunk without its pad byte",
         WavBytes().format(kMono8).chunk("note", Bytes("abc"), false).data(Filled(10, 128)),
         36 + 11 + 8, 10},
        {"a chunk before the format chunk",
         WavBytes().chunk("JUNK", Filled(28, 0)).format(stereo16).data(Filled(400, 0)),
         12 + 36 + 24 + 8, 100},
        {"extensible format of PCM", WavBytes().format(stereo16, 40).data(Filled(40, 0)),
         12 + 48 + 8, 10},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        WavReadResult r = Read(folder, c.wav);
        ASSERT_EQ(r.fault, WavFault::None) << c.name;
        EXPECT_EQ(r.layout.dataStart, c.dataStart) << c.name;
        EXPECT_EQ(r.layout.frames, c.frames) << c.name;
        // No case sets byScan, so a layout that only the byte scan found fails here even when its
        // offsets are right.
        EXPECT_EQ(r.layout.foundByByteScan, c.byScan) << c.name;
    }
}

// How many sample bytes are used when the size field and the file disagree.
TEST(WavLayout, TheSamplesAreTheBytesThatAreThere) {
    struct Case {
        const char* name;
        WavBytes wav;
        int64_t dataBytes;
        int64_t frames;
    };
    const FormatFields mono16{1, 1, 8000, 16, {}};
    // The second argument of data() overrides the size field. Size 0 has two outcomes: samples up
    // to the end of the file all count (300), but a LIST chunk right behind it gives 0, not the 12
    // bytes of that chunk, and an empty data chunk is no fault. In the last case 9 bytes hold 4
    // whole frames of 2 bytes, and dataBytes still counts the odd byte.
    const Case cases[] = {
        {"size larger than the file", WavBytes().format(kMono8).data(Filled(100, 128), 5000), 100,
         100},
        {"size 0xFFFFFFFF", WavBytes().format(kMono8).data(Filled(64, 128), 0xFFFFFFFF), 64, 64},
        {"size 0 while samples follow (still recording)",
         WavBytes().format(kMono8).data(Filled(300, 128), 0), 300, 300},
        {"size 0 and a chunk after it",
         WavBytes().format(kMono8).data({}, 0).chunk("LIST", Bytes("INFO")), 0, 0},
        {"size smaller than the file: a chunk follows",
         WavBytes().format(kMono8).data(Filled(10, 128)).chunk("LIST", Bytes("INFO")), 10, 10},
        {"half a frame at the end", WavBytes().format(mono16).data(Filled(9, 0)), 9, 4},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        WavReadResult r = Read(folder, c.wav);
        ASSERT_EQ(r.fault, WavFault::None) << c.name;
        EXPECT_EQ(r.layout.dataBytes, c.dataBytes) << c.name;
        EXPECT_EQ(r.layout.frames, c.frames) << c.name;
    }
}

// Damaged files that the older byte scan could read still open.
TEST(WavLayout, DamagedStructureFallsBackToTheByteScan) {
    TempFolder folder;
    // A chunk size that points past the end of the file hides the data
    // chunk from the walk; the "d" of "data" is within 90 bytes.
    std::vector<uint8_t> broken = WavBytes().format(kMono8).bytes();
    for (uint8_t b : Bytes("junk"))
        broken.push_back(b);
    // Read low byte first, this size is 65535, while only 33 bytes follow it in the file.
    for (uint8_t b : std::vector<uint8_t>{0xFF, 0xFF, 0, 0})
        broken.push_back(b);
    // "datv" is a near miss that the scan has to pass. The real "data" starts at byte 49, an odd
    // offset, so a search in steps of 2 or 4 bytes from the start of the file would miss it. Its
    // samples begin at byte 57.
    for (uint8_t b : Bytes("datv data"))
        broken.push_back(b);
    for (uint8_t b : std::vector<uint8_t>{20, 0, 0, 0})
        broken.push_back(b);
    const size_t dataStart = broken.size();
    for (int i = 0; i < 20; ++i)
        broken.push_back(128);
    WriteBytes(folder / "broken.wav", broken);
    ReadOnlyFile file;
    ASSERT_TRUE(file.open(folder / "broken.wav").ok());
    WavReadResult r = ReadWavLayout(file);
    ASSERT_EQ(r.fault, WavFault::None);
    EXPECT_TRUE(r.layout.foundByByteScan);
    EXPECT_EQ(r.layout.dataStart, static_cast<int64_t>(dataStart));
    EXPECT_EQ(r.layout.frames, 20);
}

TEST(WavLayout, UnusableFilesNameTheirFault) {
    struct Case {
        const char* name;
        WavBytes wav;
        std::optional<size_t> limit;
        WavFault fault;
    };
    // The uncut file has its RIFF header in bytes 0 to 11, the format chunk in 12 to 35 and the
    // data header in 36 to 43, so limits 30 and 40 fall inside a chunk and 36 falls between two.
    // An empty limit keeps the whole file. The 300 bytes of x in the LIST chunk hold no "data", so
    // the byte scan finds nothing there either.
    const Case cases[] = {
        {"empty file", WavBytes(), 0, WavFault::NoFormat},
        {"RIFF header only", WavBytes(), 12, WavFault::NoFormat},
        {"cut inside the format chunk", WavBytes().format(kMono8).data(Filled(10, 128)), 30,
         WavFault::NoFormat},
        {"cut before the data chunk", WavBytes().format(kMono8).data(Filled(10, 128)), 36,
         WavFault::NoData},
        {"cut inside the data chunk's header", WavBytes().format(kMono8).data(Filled(10, 128)), 40,
         WavFault::NoData},
        {"three channels",
         WavBytes().format({1, 3, 8000, 8, {}}).data(Filled(30, 128)),
         {},
         WavFault::BadChannels},
        {"no channels",
         WavBytes().format({1, 0, 8000, 8, 1}).data(Filled(30, 128)),
         {},
         WavFault::BadChannels},
        {"24 bits",
         WavBytes().format({1, 1, 8000, 24, {}}).data(Filled(30, 0)),
         {},
         WavFault::BadBits},
        {"A-law", WavBytes().format({6, 1, 8000, 8, {}}).data(Filled(30, 0)), {}, WavFault::NotPcm},
        {"extensible, not PCM",
         WavBytes().format({0xFFFE, 1, 8000, 16, {}}, 40, 3).data(Filled(30, 0)),
         {},
         WavFault::NotPcm},
        {"sample rate 0",
         WavBytes().format({1, 1, 0, 8, {}}).data(Filled(30, 128)),
         {},
         WavFault::NoSampleRate},
        {"block align 0",
         WavBytes().format({1, 1, 8000, 16, 0}).data(Filled(30, 0)),
         {},
         WavFault::BadBlockAlign},
        {"block align 3 for 8-bit stereo",
         WavBytes().format({1, 2, 8000, 8, 3}).data(Filled(30, 0)),
         {},
         WavFault::BadBlockAlign},
        {"no data chunk",
         WavBytes().format(kMono8).chunk("LIST", Filled(300, 'x')),
         {},
         WavFault::NoData},
        {"not a WAV file",
         WavBytes().raw(Bytes("hello, this is plain text, not audio")),
         {},
         WavFault::NoFormat},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        WavReadResult r = Read(folder, c.wav, c.limit);
        EXPECT_EQ(r.fault, c.fault) << c.name;
    }
}

TEST(WavLayout, AFormatFaultKeepsTheFieldsReadBeforeIt) {
    TempFolder folder;
    WavReadResult r = Read(folder, WavBytes().format({1, 2, 22050, 24, {}}).data(Filled(30, 0)));
    // Only the 24 bits are refused here. A result with a fault can still carry filled format
    // fields, so they are no sign of success: the fault has to be checked first.
    ASSERT_EQ(r.fault, WavFault::BadBits);
    EXPECT_EQ(r.layout.format.channels, 2);
    EXPECT_EQ(r.layout.format.sampleRate, 22050u);
    EXPECT_EQ(r.layout.format.bitsPerSample, 24);
}

}  // namespace
}  // namespace virelo::testing
