// Conversion of a recording into its increspatura and marea WAV files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "recording/recording_header.h"
#include "recording/recording_record.h"
#include "tests/recording/recording_test_support.h"
#include "wav/wav_conversion.h"

namespace virelo::testing {
namespace {

// The header every converted file starts with, written out byte by byte.
std::vector<uint8_t> ExpectedHeader(uint32_t riffSize, uint32_t dataSize) {
    std::vector<uint8_t> h = {'R', 'I', 'F',  'F',  0,   0,   0,    0,    'W', 'A', 'V',
                              'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                              1,   0,   0x40, 0x1F, 0,   0,   0x40, 0x1F, 0,   0,   1,
                              0,   8,   0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    for (int i = 0; i < 4; ++i) {
        h[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(riffSize >> (8 * i));
        h[40 + static_cast<size_t>(i)] = static_cast<uint8_t>(dataSize >> (8 * i));
    }
    return h;
}

// A recording of `records` records built byte by byte: a header, then in
// data record r field f holds (r * 31 + f * 7 + j) at character j, and its
// 513th characters are 'X', so every byte tells where it came from.
std::vector<uint8_t> PatternRecording(int records) {
    const RecordingRecord header = BuildHeaderRecord("prova", "05/03/2007 10:00:00:100:0:20");
    std::vector<uint8_t> bytes(header.bytes.begin(), header.bytes.end());
    for (int r = 2; r <= records; ++r) {
        for (int f = 1; f <= 8; ++f) {
            for (int j = 1; j <= 512; ++j)
                bytes.push_back(static_cast<uint8_t>(r * 31 + f * 7 + j));
            bytes.push_back('X');
        }
    }
    return bytes;
}

uint8_t PatternByte(int record, int field, int j) {
    return static_cast<uint8_t>(record * 31 + field * 7 + j);
}

TEST(WavConversion, ARecordingWithoutDataGivesTwoHeaders) {
    for (size_t extra : {size_t{0}, size_t{4103}}) {  // a part of a record is not converted
        TempFolder folder;
        const std::string recording = folder.file("prova.txt");
        std::vector<uint8_t> bytes = PatternRecording(1);
        bytes.insert(bytes.end(), extra, ' ');
        WriteBytes(recording, bytes);
        const WavOutputNames outputs = WavOutputNamesFor(recording).value();
        Status status = CreateRIFF(outputs.ripple, outputs.tide, recording);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_EQ(ReadBytes(outputs.ripple), ExpectedHeader(36, 0)) << extra;
        EXPECT_EQ(ReadBytes(outputs.tide), ExpectedHeader(36, 0)) << extra;
    }
}

// A file that is not a recording is refused, and nothing is written: a text,
// a WAV file, an empty file, one a byte short of a header, a header with the
// fixed texts but no start time.
TEST(WavConversion, AFileThatIsNotARecordingIsRefused) {
    std::vector<uint8_t> wav = ExpectedHeader(36 + 5000, 5000);
    wav.resize(44 + 5000, 0x80);
    std::vector<uint8_t> shortHeader = PatternRecording(1);
    shortHeader.pop_back();
    const RecordingRecord noTime = BuildHeaderRecord("prova", "nessuna data");
    const std::vector<std::vector<uint8_t>> files = {
        std::vector<uint8_t>(5000, 'a'),
        wav,
        {},
        shortHeader,
        std::vector<uint8_t>(noTime.bytes.begin(), noTime.bytes.end())};
    for (size_t i = 0; i < files.size(); ++i) {
        TempFolder folder;
        const std::string path = folder.file("altro.txt");
        WriteBytes(path, files[i]);
        const WavOutputNames outputs = WavOutputNamesFor(path).value();
        Status status = CreateRIFF(outputs.ripple, outputs.tide, path);
        ASSERT_FALSE(status.ok()) << i;
        EXPECT_NE(status.message().find(path + " non è una registrazione"), std::string::npos)
            << status.message();
        EXPECT_EQ(folder.names(), std::vector<std::string>{"altro.txt"}) << i;
    }
}

TEST(WavConversion, TakesCharactersOneTo512OfFieldsTwoAndOneOfEveryDataRecord) {
    TempFolder folder;
    const std::string recording = folder.file("prova.txt");
    std::vector<uint8_t> bytes = PatternRecording(3);
    bytes.insert(bytes.end(), 2000, 'P');  // part of a fourth record: not converted
    WriteBytes(recording, bytes);
    const WavOutputNames outputs = WavOutputNamesFor(recording).value();
    EXPECT_EQ(outputs.ripple, folder.file("prova_Increspatura.wav"));
    EXPECT_EQ(outputs.tide, folder.file("prova_Marea.wav"));

    Status status = CreateRIFF(outputs.ripple, outputs.tide, recording);
    ASSERT_TRUE(status.ok()) << status.message();

    struct Output {
        std::string path;
        int field;
    };
    for (const Output& output : {Output{outputs.ripple, 2}, Output{outputs.tide, 1}}) {
        const std::vector<uint8_t> wav = ReadBytes(output.path);
        ASSERT_EQ(wav.size(), 1068u);
        const std::vector<uint8_t> header(wav.begin(), wav.begin() + 44);
        EXPECT_EQ(header, ExpectedHeader(1060, 1024));
        std::vector<uint8_t> expected;
        for (int record = 2; record <= 3; ++record) {
            for (int j = 1; j <= 512; ++j)
                expected.push_back(PatternByte(record, output.field, j));
        }
        EXPECT_EQ(std::vector<uint8_t>(wav.begin() + 44, wav.end()), expected) << output.path;
    }

    // An independent reader sees 1024 unsigned 8-bit samples at 8000 Hz.
    SoxInfo info = ReadWithSoxi(outputs.tide);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.rate, 8000);
    EXPECT_EQ(info.samples, 1024);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.encoding, "Unsigned Integer PCM");
}

// More records than one read takes, and a last read of a few: every
// record's samples in order, none of the bytes around them.
TEST(WavConversion, ManyReadsGiveEveryRecordsSamplesInOrder) {
    TempFolder folder;
    const std::string recording = folder.file("prova.txt");
    constexpr int kRecords = 600;
    WriteBytes(recording, PatternRecording(kRecords));
    const WavOutputNames outputs = WavOutputNamesFor(recording).value();
    ASSERT_TRUE(CreateRIFF(outputs.ripple, outputs.tide, recording).ok());
    for (const auto& [path, field] : {std::pair{outputs.ripple, 2}, {outputs.tide, 1}}) {
        std::vector<uint8_t> expected =
            ExpectedHeader(36 + (kRecords - 1) * 512, (kRecords - 1) * 512);
        for (int record = 2; record <= kRecords; ++record) {
            for (int j = 1; j <= 512; ++j)
                expected.push_back(PatternByte(record, field, j));
        }
        EXPECT_EQ(ReadBytes(path), expected) << path;
    }
}

// Another program cuts the recording short while it is converted: the
// conversion says so and leaves no file behind.
TEST(WavConversion, ARecordingCutShortWhileConvertingIsReported) {
    TempFolder folder;
    const std::string recording = folder.file("prova.txt");
    WriteBytes(recording, PatternRecording(700));
    const WavOutputNames outputs = WavOutputNamesFor(recording).value();
    WavConversion conversion;
    ASSERT_TRUE(conversion.begin(outputs, recording).ok());
    ASSERT_TRUE(conversion.step(300).ok());
    std::filesystem::resize_file(recording, 4104 * 400 + 1000);

    Status status = conversion.finish();

    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(),
              "Errore di lettura nel file " + recording + ": il file è più corto del previsto");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"prova.txt"}));
}

TEST(WavConversion, ConvertingTwiceGivesTheSameBytesWhateverWasThere) {
    TempFolder folder;
    const std::string recording = folder.file("prova.txt");
    MakeRecording(recording, 5 * 512 + 3);
    const WavOutputNames outputs = WavOutputNamesFor(recording).value();
    WriteBytes(outputs.ripple, std::vector<uint8_t>(100000, 'v'));
    WriteBytes(outputs.tide, std::vector<uint8_t>(10, 'v'));

    ASSERT_TRUE(CreateRIFF(outputs.ripple, outputs.tide, recording).ok());
    const std::vector<uint8_t> first = ReadBytes(outputs.ripple);
    const std::vector<uint8_t> firstMarea = ReadBytes(outputs.tide);
    ASSERT_TRUE(CreateRIFF(outputs.ripple, outputs.tide, recording).ok());
    EXPECT_EQ(ReadBytes(outputs.ripple), first);
    EXPECT_EQ(ReadBytes(outputs.tide), firstMarea);
    EXPECT_EQ(first.size(), 44u + 5 * 512);
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"prova.txt", "prova_Increspatura.wav", "prova_Marea.wav"}));
}

TEST(WavConversion, TheLastFourCharactersGoWhateverTheyAre) {
    struct Case {
        const char* recording;
        const char* ripple;
        const char* tide;
    };
    const Case cases[] = {
        {"/d/prova.txt", "/d/prova_Increspatura.wav", "/d/prova_Marea.wav"},
        {"/d/registrazione", "/d/registraz_Increspatura.wav", "/d/registraz_Marea.wav"},
        {"/d/misura.dati", "/d/misura._Increspatura.wav", "/d/misura._Marea.wav"},
        {"/d/città", "/d/c_Increspatura.wav", "/d/c_Marea.wav"},
    };
    for (const Case& c : cases) {
        const WavOutputNames names = WavOutputNamesFor(c.recording).value();
        EXPECT_EQ(names.ripple, c.ripple);
        EXPECT_EQ(names.tide, c.tide);
    }
    // Only the file name loses characters: one that has no more than four
    // is refused, never cut into its folder.
    for (const char* tooShort : {"/d/n_name_short/ab", "/d/.txt", "/d/città/abcd", "ab"}) {
        const Result<WavOutputNames> names = WavOutputNamesFor(tooShort);
        ASSERT_FALSE(names.ok()) << tooShort;
        EXPECT_NE(names.message().find("troppo corto"), std::string::npos) << names.message();
    }

    TempFolder folder;
    const std::string recording = folder.file("registrazione");
    WriteBytes(recording, PatternRecording(2));
    const WavOutputNames outputs = WavOutputNamesFor(recording).value();
    ASSERT_TRUE(CreateRIFF(outputs.ripple, outputs.tide, recording).ok());
    EXPECT_EQ(ReadBytes(folder.file("registraz_Increspatura.wav")).size(), 44u + 512);
    EXPECT_EQ(ReadBytes(folder.file("registraz_Marea.wav")).size(), 44u + 512);
}

TEST(WavConversion, AFailureLeavesNoFileUnderTheFinalNames) {
    TempFolder folder;
    const std::string recording = folder.file("prova.txt");
    WriteBytes(recording, PatternRecording(10));
    const WavOutputNames outputs = WavOutputNamesFor(recording).value();

    Status status = CreateRIFF(outputs.ripple, outputs.tide, folder.file("manca.txt"));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Impossibile aprire la registrazione " + folder.file("manca.txt") +
                                    ": il file o la cartella non esiste");

    status = CreateRIFF(folder.file("manca/a.wav"), outputs.tide, recording);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Impossibile creare il file " + folder.file("manca/a.wav") +
                                    ": il file o la cartella non esiste");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"prova.txt"}));

    // The disk fills up half way: an earlier file of the final name stays as
    // it was and no temporary file is left behind.
    WriteBytes(outputs.tide, {'o', 'l', 'd'});
    {
        FileSizeLimit limit(3000);
        status = CreateRIFF(outputs.ripple, outputs.tide, recording);
    }
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(),
              "Errore di scrittura nel file " + outputs.ripple + ": file troppo grande");
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"prova.txt", "prova_Marea.wav"}));
    EXPECT_EQ(ReadBytes(outputs.tide), (std::vector<uint8_t>{'o', 'l', 'd'}));
}

TEST(WavConversion, TheTwoOutputsTakeTheirNamesBothOrNeither) {
    TempFolder folder;
    const std::string recording = folder.file("prova.txt");
    MakeRecording(recording, 600);
    const WavOutputNames outputs = WavOutputNamesFor(recording).value();
    WriteBytes(outputs.ripple, {'o', 'l', 'd'});
    std::filesystem::create_directory(outputs.tide);  // this name cannot be taken

    Status status = CreateRIFF(outputs.ripple, outputs.tide, recording);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.systemError(), EISDIR);
    EXPECT_EQ(ReadBytes(outputs.ripple), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"prova.txt", "prova_Increspatura.wav", "prova_Marea.wav"}));
}

TEST(WavConversion, ARecordingThatIsASpecialFileIsRefusedAtOnce) {
    TempFolder folder;
    const WavOutputNames outputs{folder.file("u_Increspatura.wav"), folder.file("u_Marea.wav")};
    for (const SpecialFile& special : MakeSpecialFiles(folder)) {
        Status status = CreateRIFF(outputs.ripple, outputs.tide, special.path);
        ASSERT_FALSE(status.ok()) << special.what;
        EXPECT_NE(status.message().find("Impossibile aprire la registrazione " + special.path),
                  std::string::npos)
            << status.message();
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"cartella.txt", "tubo.txt"}));
}

TEST(WavConversion, RunsInSlicesWithTheSameResult) {
    TempFolder folder;
    const std::string recording = folder.file("prova.txt");
    WriteBytes(recording, PatternRecording(8));
    const WavOutputNames whole{folder.file("w_i.wav"), folder.file("w_m.wav")};
    ASSERT_TRUE(CreateRIFF(whole.ripple, whole.tide, recording).ok());

    const WavOutputNames sliced{folder.file("s_i.wav"), folder.file("s_m.wav")};
    WavConversion conversion;
    ASSERT_TRUE(conversion.begin(sliced, recording).ok());
    EXPECT_EQ(conversion.recordsToConvert(), 7);
    std::vector<int64_t> progress;
    while (!conversion.done()) {
        ASSERT_TRUE(conversion.step(3).ok());
        progress.push_back(conversion.recordsConverted());
    }
    EXPECT_EQ(progress, (std::vector<int64_t>{3, 6, 7}));
    // Nothing under the final names before the end.
    EXPECT_EQ(folder.names().size(), 3u + 2u);
    EXPECT_FALSE(std::filesystem::exists(sliced.ripple));
    ASSERT_TRUE(conversion.finish().ok());
    EXPECT_EQ(ReadBytes(sliced.ripple), ReadBytes(whole.ripple));
    EXPECT_EQ(ReadBytes(sliced.tide), ReadBytes(whole.tide));

    // An abandoned conversion leaves nothing of itself.
    {
        WavConversion abandoned;
        ASSERT_TRUE(
            abandoned.begin({folder.file("a_i.wav"), folder.file("a_m.wav")}, recording).ok());
        ASSERT_TRUE(abandoned.step(4).ok());
    }
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"prova.txt", "s_i.wav", "s_m.wav", "w_i.wav", "w_m.wav"}));
}

TEST(WavConversion, CompletionMessageNamesBothFiles) {
    EXPECT_EQ(ConversionCompleteMessage({"/d/prova_Increspatura.wav", "/d/prova_Marea.wav"}),
              "Registrazione file wav completa: output wav files => \r\n"
              "/d/prova_Increspatura.wav\r\n/d/prova_Marea.wav");
}

}  // namespace
}  // namespace virelo::testing
