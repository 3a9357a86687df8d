// Unattended recording: a series split as it runs, a recorder killed and
// started again by its service's command, the disk's margin, two recorders
// side by side, the recorders' own settings files.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"
#include "recording/recording_probe.h"
#include "recording/recording_series.h"
#include "recording/recording_timing.h"
#include "tests/cli/record_command_fixture.h"
#include "tests/support/file_helpers.h"

namespace virelo::testing {
namespace {

// Runs the real record command as child processes and judges it by what it leaves behind: exit
// status, printed text, recording files and gap rows. A test starts a recorder, waits for it or
// kills it, and only then reads the files it compares sample by sample or byte by byte. Recordings
// and the written settings live under folder_. While a recorder is still running, the tests poll
// for its file to appear or grow before they go on.
class RecordSeriesTest : public RecordCommandTest {
  protected:
    // The 3600 need not match the split the recorder was given: the test that splits every 2
    // seconds finds its files through this same call.
    std::vector<std::string> seriesFiles(const std::string& name) const {
        return RecordingSeries::Named((folder_ / name).string(), 3600).value().existingFiles();
    }
    // Each call overwrites the same serra.conf, so only the latest text counts. A caller that
    // extends the old settings must read them before the call, as the restart does while building
    // its argument.
    std::string settingsFile(const std::string& text) const {
        const std::string path = (folder_ / "serra.conf").string();
        WriteText(path, text);
        return path;
    }
};

TEST_F(RecordSeriesTest, ASplitRecordingIsASeriesOfWholeRecordingsOfEveryRead) {
    ASSERT_EQ(
        run({(folder_ / "serra").string(), "--split", "2s", "--seconds", "5", "--rate", "1000"}), 0)
        << errors();
    const std::vector<std::string> files = seriesFiles("serra");
    ASSERT_GE(files.size(), 2u) << errors();
    int64_t samples = 0;
    for (const std::string& file : files) {
        EXPECT_TRUE(ReadRecordingHeader(file).ok()) << file;
        // The overview's summary was kept up as each file was finished.
        EXPECT_TRUE(fs::exists(file + ".sommario")) << file;
        EXPECT_EQ(fs::file_size(file) % 4104, 0u) << file;
        samples += SamplesKept(file);
    }
    // Only the last file has a tail; every read is in the series, once.
    for (size_t i = 0; i + 1 < files.size(); ++i)
        EXPECT_FALSE(fs::exists(TailPath(files[i])));
    // The printed total must equal the sum over the files, so a read lost or written twice at a
    // split shows up as a different number.
    const std::string out = ReadText((folder_ / "stdout.txt").string());
    EXPECT_NE(out.find(std::to_string(samples) + " letture"), std::string::npos) << out;
    EXPECT_NE(errors().find("la serie prosegue in"), std::string::npos) << errors();
}

// The service's command, killed mid-series and started again: the series
// goes on in a new file, the earlier file is untouched, and the time it was
// down is a gap before the new file's first sample.
TEST_F(RecordSeriesTest, ARecorderKilledAndStartedAgainContinuesItsSeriesWithTheOutageAsAGap) {
    const std::string settings =
        settingsFile("# serra A\nsource = sim:4\nrate = 1000\nfolder = " + folder_.string() +
                     "\nsplit = hour\ncomment = ficus\n");  // the recorder: serra, from the file
    pid_t first = spawn({"--settings", settings});
    std::vector<std::string> files;
    // Polls at most 500 times at 10 ms, about 5 seconds, then lets the assertion report that no
    // file appeared.
    for (int i = 0; i < 500 && files.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        files = seriesFiles("serra");
    }
    ASSERT_EQ(files.size(), 1u) << errors();
    ASSERT_TRUE(waitForFileSize(files[0], 3 * 4104)) << errors();
    // SIGKILL cannot be caught, so the recorder gets no chance to finish its file. The wait that
    // follows must come before the bytes are read, or they might still be changing.
    ASSERT_EQ(kill(first, SIGKILL), 0);
    wait(first);
    const std::vector<uint8_t> before = ReadBytes(files[0]);
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // A dead recorder is not listed as running.
    ProgramRun listed =
        RunProgram({"/usr/bin/env", "XDG_RUNTIME_DIR=" + runtimeFolder(), VIRELO_CLI, "recorders"});
    EXPECT_EQ(listed.out, "nessun registratore in funzione\n");

    // The same settings plus a duration, so that this second run ends by itself.
    ASSERT_EQ(run({"--settings",
                   settingsFile(ReadText((folder_ / "serra.conf").string()) + "seconds = 1\n")}),
              0)
        << errors();
    files = seriesFiles("serra");
    ASSERT_EQ(files.size(), 2u) << errors();
    EXPECT_EQ(ReadBytes(files[0]), before);
    EXPECT_EQ(HeaderComment(ReadRecordingHeader(files[1]).value()), "ficus");

    AnnotationDb db(folder_.string());
    Result<std::vector<GapRow>> gaps = db.listGaps(FileTitle(files[1]));
    ASSERT_TRUE(gaps.ok()) << gaps.message();
    ASSERT_EQ(gaps.value().size(), 1u);
    const GapRow& gap = gaps.value()[0];
    EXPECT_EQ(gap.record, 2);
    EXPECT_EQ(gap.position, 1);
    const LocalDateTime lastSample = LastSampleTime(files[0]).value();
    const auto restart =
        ParseRecordingTiming(HeaderSettings(ReadRecordingHeader(files[1]).value()));
    ASSERT_TRUE(restart);
    // At 1000 reads a second the samples are 1 ms apart, and only those strictly between the last
    // old one and the first new one are missing: 3 seconds down gives 3 * 1000 - 1 = 2999. The
    // sleep above sets the lower limit of 2.
    const int64_t downSeconds = SecondsBetween(lastSample, restart->start);
    EXPECT_GE(downSeconds, 2);
    EXPECT_EQ(gap.missingSamples, downSeconds * 1000 - 1);
}

TEST_F(RecordSeriesTest, TwoRecordersRecordSideBySideEachFromItsOwnSource) {
    CountingBoard board;
    const fs::path a = folder_ / "a.txt";
    const fs::path b = folder_ / "b.txt";
    pid_t first = spawn({a.string(), "--seconds", "4", "--rate", "200", "--recorder", "a",
                         "--source", "serial:" + board.device() + "@115200"},
                        Launch::Logged("a-", false));
    pid_t second = spawn(
        {b.string(), "--seconds", "4", "--rate", "200", "--recorder", "b", "--source", "sim:5"},
        Launch::Logged("b-", false));
    ASSERT_TRUE(waitForFileSize(a, 4104)) << errors("a-");
    ASSERT_TRUE(waitForFileSize(b, 4104)) << errors("b-");
    // Lets both get well under way, yet stays inside their 4 seconds, so the listing still finds
    // them running.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ProgramRun listed =
        RunProgram({"/usr/bin/env", "XDG_RUNTIME_DIR=" + runtimeFolder(), VIRELO_CLI, "recorders"});
    EXPECT_NE(listed.out.find("a: sorgente serial:"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("b: sorgente sim:5, 200 campioni/s, file " + b.string()),
              std::string::npos)
        << listed.out;
    EXPECT_EQ(wait(first), 0) << errors("a-");
    EXPECT_EQ(wait(second), 0) << errors("b-");

    // The board's lines hold 100 on channels 2 to 4 and count on channel 1;
    // the simulation's channels move.
    const std::vector<int> boardTide = RecordedSamples(a, 2);
    ASSERT_GE(boardTide.size(), 512u);
    for (int channel : {2, 3, 4})
        EXPECT_EQ(RecordedSamples(a, channel), std::vector<int>(boardTide.size(), 100)) << channel;
    for (int value : RecordedSamples(a, 1))
        ASSERT_TRUE(value >= 30 && value < 230) << value;
    // A constant 100 here would mean that b had recorded the board instead of its simulation.
    const std::vector<int> simTide = RecordedSamples(b, 2);
    ASSERT_GE(simTide.size(), 512u);
    EXPECT_NE(simTide, std::vector<int>(simTide.size(), 100));
}

// The disk's room on a small file system of the test's own (a mount
// namespace): too little to begin with, then filled under a recording by
// another program.
TEST_F(RecordSeriesTest, ARecordingStopsWholeBeforeTheDiskFills) {
    fs::create_directories(folder_ / "piccolo");
    fs::create_directories(folder_ / "grande");
    fs::create_directories(folder_ / "copia");
    const std::string cli = std::string("VX310_BLOCK_NAME=") + blockName() + " VIRELO_HOME='" +
                            folder_.string() + "' '" + VIRELO_CLI + "' record ";
    // The mounts disappear with the shell's namespace, so what the test reads later must land
    // outside them: messages and exit statuses go to folder_, and the large disk's recordings are
    // copied to copia. The filler is removed first so that it is not copied too. It takes 4 of the
    // 8 MB after 3 seconds, while the recorder runs in the background. Status 77 marks a mount
    // that failed.
    const std::string line =
        "mount -t tmpfs -o size=2m tmpfs '" + (folder_ / "piccolo").string() +
        "' || exit 77; mount -t tmpfs -o size=8m tmpfs '" + (folder_ / "grande").string() +
        "' || exit 77; cd '" + folder_.string() + "'; " + cli +
        "piccolo/serra --split hour --rate 1000 --seconds 30 2>piccolo.err; echo $? "
        ">piccolo.exit; " +
        cli + "grande/serra --split hour --rate 1000 --seconds 60 2>grande.err & p=$!; sleep 3; " +
        "dd if=/dev/zero of=grande/riempitivo bs=1M count=4 2>/dev/null; wait $p; "
        "echo $? >grande.exit; rm grande/riempitivo; cp -a grande/. copia/";
    ProgramRun shell =
        RunProgram({"unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", line});
    // Without the right to create a namespace or to mount in it, nothing was tested, so the test
    // is skipped instead of failing.
    if (shell.status == 77 || shell.err.find("unshare:") != std::string::npos)
        GTEST_SKIP() << "no mount namespace of the test's own here: " << shell.err;

    // At 1000 reads a second 2 MB is less than the ten-minute margin, so this recorder ends with
    // status 3 without starting.
    const std::string small = ReadText((folder_ / "piccolo.err").string());
    EXPECT_EQ(ReadText((folder_ / "piccolo.exit").string()), "3\n") << small;
    EXPECT_NE(small.find("meno del margine di 10 min: la registrazione non inizia"),
              std::string::npos)
        << small;

    const std::string large = ReadText((folder_ / "grande.err").string());
    EXPECT_EQ(ReadText((folder_ / "grande.exit").string()), "3\n") << large;
    EXPECT_NE(large.find("attenzione: lo spazio su disco in grande basta per"), std::string::npos)
        << large;
    EXPECT_NE(large.find("la registrazione si ferma ora, con i file interi"), std::string::npos)
        << large;
    std::vector<std::string> kept =
        RecordingSeries::Named((folder_ / "copia" / "serra").string(), 3600)
            .value()
            .existingFiles();
    ASSERT_EQ(kept.size(), 1u) << large;
    EXPECT_EQ(fs::file_size(kept[0]) % 4104, 0u);
    // The filler comes after 3 seconds, when about 3000 samples exist at most, so a higher count
    // shows that the recording went on after it.
    EXPECT_GT(SamplesKept(kept[0]), 3 * 1000) << large;
    EXPECT_TRUE(fs::exists(TailPath(kept[0])));
}

TEST_F(RecordSeriesTest, ASettingsFileThatCannotBeFollowedIsRefusedBeforeAnythingStarts) {
    // Each text must be refused for the reason paired with it. The first lacks both a folder and a
    // duration, and the folder is what gets reported. A split of an hour needs no duration, as the
    // killed recorder's settings show; the text with only a folder has neither.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"recorder = a\n", "manca folder"},
        {"folder = /tmp\nrecorder = a b\n", "il nome del registratore"},
        {"folder = /tmp\nrecorder = a\nsplit = week\n", "--split vuole hour, day"},
        {"folder = /tmp\nrecorder = a\nsplit = hour\ncolour = red\n", "sconosciuta 'colour'"},
        {"folder = /tmp\nrecorder = a\nsplit = hour\nwav = maybe\n", "wav vuole yes o no"},
        {"folder = /tmp\n", "record vuole la durata"},
        {"solo testo\n", "riga 1"},
    };
    for (const auto& c : cases) {
        ProgramRun refused = RunProgram({VIRELO_CLI, "record", "--settings", settingsFile(c.text)});
        EXPECT_EQ(refused.status, 2) << c.text;
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << c.text << refused.err;
    }
    ProgramRun missing = RunProgram({VIRELO_CLI, "record", "--settings", "/non/esiste.conf"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("non si apre"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace virelo::testing
