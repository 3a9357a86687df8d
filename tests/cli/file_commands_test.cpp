// virelo-cli's commands on recording files: info, to-wav, spectrum.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

// Runs virelo-cli with a program folder of its own (info reads the gaps in
// its annotation database).
ProgramRun Cli(std::vector<std::string> words) {
    // The folder is static, so it is made on the first call and shared by all later ones in this
    // test program. It is apart from the tests' own folders, whose exact contents some tests check
    // with names().
    static TempFolder home;
    // env sets VIRELO_HOME for the child alone, so the test process keeps its environment. The
    // order matters: assignments must stand before the program, and the command words follow it.
    words.insert(words.begin(), {"/usr/bin/env", "VIRELO_HOME=" + home.path(), VIRELO_CLI});
    return RunProgram(words);
}

// getline drops the newline and gives no extra empty string after a final one: "a\nb\n" yields two
// lines, so the count equals the number of printed lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A recording whose first data record's channel 1 is ten cycles of a sine.
void WriteSineRecording(const std::string& path) {
    RecordingRecord data;
    // Samples are numbered from 1, hence n + 1. The values stay in a byte's range: n = 0 gives
    // 128, n = 13 is near the first crest and gives 228, and the troughs go down to 28.
    for (int n = 0; n < 512; ++n) {
        const double value = 128 + 100 * std::sin(2 * M_PI * 10 * n / 512);
        PutSample(data, 1, n + 1, static_cast<int>(std::lround(value)));
    }
    RecordingFile file;
    // The ASSERT macros return from the function they stand in, so this helper has to return void.
    ASSERT_TRUE(file.create(path).ok());
    // Record 1 is the header and data begin at record 2, the number the spectrum test asks for.
    ASSERT_TRUE(
        file.writeRecord(1, BuildHeaderRecord("seno", "13/12/2005 14:30:15:100:0:20")).ok());
    ASSERT_TRUE(file.writeRecord(2, data).ok());
}

TEST(CliCommands, InfoPrintsTheHeaderAsUtf8AndTheRecordCount) {
    TempFolder folder;
    const std::string path = folder.file("prova.txt");
    // Of 1300 samples, two whole blocks of 512 count: 1024 samples in 2 data records, 3 records
    // with the header. The blanks around the comment must be gone from the output.
    MakeRecording(path, 1300, "  caffè e piante ");
    ProgramRun result = Cli({"info", path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "comment: caffè e piante\n"
              "settings: 13/12/2005 14:30:15:100:0:20\n"
              "start: 14:30:15\n"
              "records: 3\n"
              "samples: 1024\n"
              "gaps: 0\n");
    EXPECT_EQ(result.err, "");
}

TEST(CliCommands, InfoShowsWhatTheFileHoldsWithoutForgingLines) {
    TempFolder folder;
    const std::string path = folder.file("falso.txt");
    // A comment that would print as lines of its own, and terminal commands.
    const std::string comment = "vaso\nrecords: 99999\r\x1b[2J\x7f\tfine";
    RecordingFile file;
    ASSERT_TRUE(file.create(path).ok());
    // With a header and no data record, info still succeeds and reports 1 record and 0 samples.
    ASSERT_TRUE(
        file.writeRecord(1, BuildHeaderRecord(comment, "13/12/2005 14:30:15:100:0:20")).ok());
    ProgramRun result = Cli({"info", path});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
              "comment: vaso\\nrecords: 99999\\r\\x1B[2J\\x7F\\tfine\n"
              "settings: 13/12/2005 14:30:15:100:0:20\n"
              "start: 14:30:15\n"
              "records: 1\n"
              "samples: 0\n"
              "gaps: 0\n");
}

TEST(CliCommands, CommandsRefuseSpecialFilesAtOnce) {
    TempFolder folder;
    for (const SpecialFile& special : MakeSpecialFiles(folder)) {
        // spectrum gets a record number because without one it would fail for its usage, before
        // the path mattered.
        for (std::vector<std::string> words : {std::vector<std::string>{"info", special.path},
                                               {"to-wav", special.path},
                                               {"spectrum", special.path, "2"}}) {
            ProgramRun result = Cli(words);
            EXPECT_NE(result.status, 0) << words[0] << " on " << special.what;
            EXPECT_NE(result.err.find(special.path + ": il percorso indica"), std::string::npos)
                << result.err;
        }
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"cartella.txt", "tubo.txt"}))
        << "to-wav made no file";
}

TEST(CliCommands, ToWavWritesTheTwoFilesTheConversionWindowWrites) {
    TempFolder folder;
    const std::string path = folder.file("prova.txt");
    MakeRecording(path, 1300);
    ProgramRun result = Cli({"to-wav", path});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string increspatura = folder.file("prova_Increspatura.wav");
    const std::string marea = folder.file("prova_Marea.wav");
    // Standard output holds the two paths and nothing else, one a line, so a script can read them.
    EXPECT_EQ(result.out, increspatura + "\n" + marea + "\n");
    for (const std::string& wav : {increspatura, marea}) {
        const std::vector<uint8_t> bytes = ReadBytes(wav);
        // A sample takes one byte after the 44-byte WAV header, so 1024 samples make 1068 bytes.
        // Offset 40 holds the size of the data that follow.
        ASSERT_EQ(bytes.size(), 44u + 1024) << wav;
        EXPECT_EQ(LittleEndian32At(bytes, 40), 1024u);
    }
    // Byte 44 is the first sample. Comparing it with channel 1 here and channel 2 below shows that
    // the two files are not swapped.
    EXPECT_EQ(ReadBytes(increspatura)[44], NormaliseSample(FrameValue(1, 1)));
    EXPECT_EQ(ReadBytes(marea)[44], NormaliseSample(FrameValue(1, 2)));
}

TEST(CliCommands, ToWavReplacesExistingOutputsOnlyWhenAsked) {
    TempFolder folder;
    const std::string path = folder.file("prova.txt");
    MakeRecording(path, 1300);
    const std::string marea = folder.file("prova_Marea.wav");
    // Just the second output exists beforehand. A command that checked each name as it came to
    // write it would already have left the first file behind.
    WriteText(marea, "dati dell'utente");

    ProgramRun refused = Cli({"to-wav", path});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(marea + " esiste già"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadText(marea), "dati dell'utente");
    // The refusal must leave no prova_Increspatura.wav, so both names have to be checked before
    // either file is made.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"prova.txt", "prova_Marea.wav"}));

    ProgramRun replaced = Cli({"to-wav", "--replace", path});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    // The full WAV size shows that the short text was replaced as a whole.
    EXPECT_EQ(ReadBytes(marea).size(), 44u + 1024);
}

TEST(CliCommands, SpectrumPrintsTheBinsWithFourDecimals) {
    TempFolder folder;
    const std::string path = folder.file("seno.txt");
    WriteSineRecording(path);
    ProgramRun result = Cli({"spectrum", path, "2"});
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = Lines(result.out);
    // A block of 512 samples gives 256 bins. The sine makes ten cycles in the block, so its peak
    // is in bin 10, while the constant 128 it swings around must not show in bin 0.
    ASSERT_EQ(lines.size(), 256u);
    EXPECT_EQ(lines[0], "0.0000");
    EXPECT_EQ(lines[10], "9546.0900");
    for (const std::string& line : lines) {
        // The point and four decimals make 5 characters: "0.0000" has size 6 and its point at
        // index 1.
        EXPECT_EQ(line.size() - line.find('.'), 5u) << line;
    }
}

TEST(CliCommands, ErrorsGoToStandardErrorWithAFailingStatus) {
    TempFolder folder;
    const std::string path = folder.file("prova.txt");
    MakeRecording(path, 1300);
    // One hundred blanks are far less than one 4104-byte record, so the file cannot hold even a
    // header.
    WriteBytes(folder.file("corto.txt"), std::vector<uint8_t>(100, ' '));
    MakeRecording(folder.file("ab"), 600);  // a recording whose name is too short
    struct Case {
        std::vector<std::string> words;
        std::string says;
        int status = 1;  // 2: called wrongly
    };
    // Cases that leave out the status get 1: the words were well formed but the work could not be
    // done. So record "1", the header, fails with 1, while "due", not a number, fails with 2.
    const Case cases[] = {
        {{"info", folder.file("manca.txt")}, "non esiste"},
        {{"info", folder.file("corto.txt")}, "non è una registrazione"},
        {{"info"}, "uso: virelo-cli info FILE", 2},
        {{"info", path, path}, "uso: virelo-cli info FILE", 2},
        {{"to-wav", folder.file("manca.txt")}, "manca.txt: il file o la cartella non esiste"},
        {{"to-wav", folder.file("ab")}, "troppo corto"},
        {{"to-wav", "/dev/zero"}, "/dev/zero: il percorso indica"},
        {{"export-csv", path, "/proc/self/uscita.csv"},
         "Impossibile creare il file /proc/self/uscita.csv: la cartella è nel file system di "
         "sistema proc, che non contiene file"},
        {{"export-edf", path, "/sys/kernel/uscita.edf"}, "file system di sistema sysfs"},
        {{"to-wav", path, "--sostituisci"}, "opzione sconosciuta '--sostituisci'", 2},
        {{"spectrum", path, "1"},
         "il record 1 non c'è: i record di dati di " + path + " vanno da 2 a 3"},
        {{"spectrum", path, "4"}, "il record 4 non c'è"},
        {{"spectrum", path, "due"}, "RECORD è un numero intero, non 'due'", 2},
        {{"spectrum", folder.file("corto.txt"), "2"}, "non è una registrazione"},
        {{"spectrum", path}, "uso: virelo-cli spectrum FILE RECORD", 2},
        {{"version", "x"}, "version non vuole argomenti", 2},
        {{"sconosciuto"}, "comando sconosciuto 'sconosciuto'", 2},
    };
    for (const Case& c : cases) {
        ProgramRun result = Cli(c.words);
        EXPECT_EQ(result.status, c.status) << c.words[0] << ": " << result.err;
        // Nothing may reach standard output on failure, where a script would take it for a result.
        EXPECT_EQ(result.out, "") << c.words[0];
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace virelo::testing
