// virelo-cli events: the CSV table against the detector's own list, the
// file rules, the events kept as marks and exported, and --truth against a
// recording of the simulated source with events.

#include <gtest/gtest.h>

#include <cmath>

#include "annotations/annotation_db.h"
#include "device/server/sim_source.h"
#include "events/event_table.h"
#include "events/recording_event_scan.h"
#include "tests/events/event_fixture.h"
#include "tests/export/edf_test_reader.h"
#include "tests/overview/overview_fixture.h"
#include "tests/support/file_helpers.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::ProgramRun;
using testing::ReadText;
using testing::RunProgram;
using testing::TempFolder;

// Checks the events command by setting its output against the same detector called in-process,
// against the database it fills and against the events a simulated source is known to contain.
// Each test writes its recording into a temporary folder and then runs the program with
// VIRELO_HOME naming a second one. The recording must be written before the program or
// DetectEvents reads it. Results are read back through the CSV reader, the EDF test reader or an
// AnnotationDb opened on the same home.
class EventsCliTest : public ::testing::Test {
  protected:
    ProgramRun cli(const std::vector<std::string>& args) {
        // Started through env, which sets VIRELO_HOME for the child alone and leaves the test
        // process's own environment as it was.
        std::vector<std::string> argv = {"/usr/bin/env", "VIRELO_HOME=" + home_.path(), VIRELO_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv);
    }

    void writeRecording() {
        testing::WriteEventRecording(recording_, testing::KnownEventsPlan(4, 3));
    }

    TempFolder home_;
    TempFolder folder_;
    // Built from folder_, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    std::string recording_ = folder_ / "serra.txt";
};

TEST_F(EventsCliTest, TheCsvHoldsTheDetectorsOwnListAndIsNeverReplacedUnasked) {
    writeRecording();
    const auto expected = DetectEvents(recording_, {}, DetectorSettings{});
    ASSERT_TRUE(expected.ok());
    // Without a minimum, two empty lists would agree and the comparison below would prove nothing.
    ASSERT_GE(expected.value().size(), 10u);
    const std::string out = folder_ / "eventi.csv";
    ProgramRun run = cli({"events", recording_, "--csv", out});
    ASSERT_EQ(run.status, 0) << run.err;
    // With --csv the table goes to the file and standard output carries only the counts.
    EXPECT_EQ(run.out, EventCountsText(CountEvents(expected.value())));
    const auto read = ReadEventsCsv(ReadText(out));
    ASSERT_TRUE(read.ok()) << read.message();
    ASSERT_EQ(read.value().size(), expected.value().size());
    for (size_t i = 0; i < read.value().size(); ++i) {
        const DetectedEvent& a = read.value()[i];
        const DetectedEvent& b = expected.value()[i];
        EXPECT_EQ(a.channel, b.channel);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_DOUBLE_EQ(a.onsetSeconds, b.onsetSeconds);
        EXPECT_DOUBLE_EQ(a.peakSeconds, b.peakSeconds);
        // The margins are half a unit of the sixth decimal for volts and of the fourth for the two
        // durations, room for rounding in the text: 0.0012344 read back as 0.001234 is off by
        // 4e-7.
        EXPECT_NEAR(a.amplitudeVolts, b.amplitudeVolts, 5e-7);
        EXPECT_NEAR(a.riseSeconds, b.riseSeconds, 5e-5);
        EXPECT_NEAR(a.halfWidthSeconds, b.halfWidthSeconds, 5e-5);
    }
    // Without --csv the table goes to standard output.
    run = cli({"events", recording_});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ReadText(out));

    // A single byte no export would write, so that a refused run can be seen to have left the file
    // alone.
    testing::WriteBytes(out, {'x'});
    run = cli({"events", recording_, "--csv", out});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("non viene sostituito senza --replace"), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(out), "x");
    run = cli({"events", recording_, "--csv", out, "--replace"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadText(out), EventsCsv(expected.value()));

    // Status 2 is for calls that are wrong in themselves, such as "sim:4" without its ":events". A
    // well-formed call on a recording that does not exist gives 1.
    const struct {
        std::vector<std::string> args;
        int status;
    } wrong[] = {{{"events"}, 2},
                 {{"events", recording_, "--channel", "5"}, 2},
                 {{"events", recording_, "--threshold", "-1"}, 2},
                 {{"events", recording_, "--truth", "sim:4"}, 2},
                 {{"events", folder_ / "nessuna.txt"}, 1}};
    for (const auto& c : wrong) {
        run = cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(EventsCliTest, KeptEventsAreMarksOfTheirOwnAndAnnotationsOfTheEdfExport) {
    writeRecording();
    // Stays open while the program runs, so the lists below show what another process wrote to the
    // same database.
    AnnotationDb db(home_.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    ASSERT_TRUE(db.addMark("serra.txt", 3));
    ProgramRun run = cli({"events", recording_, "--channel", "1", "--save"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto kept = db.listEventMarks("serra.txt");
    ASSERT_TRUE(kept.ok());
    // Only channel 1 was asked for, and the recording has three events there.
    ASSERT_EQ(kept.value().size(), 3u);
    for (const EventMarkRow& row : kept.value())
        EXPECT_EQ(row.channel, 1);
    // The mark set by hand at record 3 is still the only one: kept events are stored apart from
    // marks and do not appear among them.
    EXPECT_EQ(db.listMarks("serra.txt").value().size(), 1u);

    const std::string edf = folder_ / "serra.edf";
    run = cli({"export-edf", recording_, edf});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string error;
    auto file = testing::ReadEdf(edf, &error);
    ASSERT_TRUE(file) << error;
    std::string annotations;
    for (const std::string& record : file->annotationRecords)
        annotations += record;
    size_t found = 0;
    // Moving one character past each hit makes find go on to the next. Once nothing is left it
    // returns npos, which ends the loop.
    for (size_t at = 0; (at = annotations.find(", canale 1, ", at)) != std::string::npos; ++at)
        ++found;
    EXPECT_EQ(found, 3u);
    char onset[32];
    // In EDF+ the onset is a signed number of seconds closed by the byte 0x14. %g drops trailing
    // zeros, so 12.5 is looked for as "+12.5".
    std::snprintf(onset, sizeof onset, "+%g\x14", kept.value()[0].onsetSeconds);
    EXPECT_NE(annotations.find(onset), std::string::npos) << onset;
}

// The simulated source's samples at 100 reads a second, as the server
// serves them, written as a recording: its events are the known ones.
TEST_F(EventsCliTest, TruthComparesWithTheEventsTheSimulatedSourceAdded) {
    vx310::SimSource source(9, true);
    const int64_t samples = 600 * 100;
    std::vector<vx310::ChannelValues> values;
    // All samples are taken first, once each and in time order, sample i at i / 100 seconds: 60000
    // for ten minutes. The writer asks for one channel at a time and then only looks them up.
    for (int64_t i = 0; i < samples; ++i)
        values.push_back(*source.next(static_cast<double>(i) / 100));
    testing::WriteSyntheticRecording(
        recording_, {2026, 6, 1, 8, 0, 0}, 100, samples, [&](int64_t i, int channel) {
            // Channels count from 1, the array from 0.
            return values[static_cast<size_t>(i)][static_cast<size_t>(channel - 1)];
        });
    ProgramRun run = cli({"events", recording_, "--truth", "sim:9:events"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Precision 1 means that no detected event is missing from the source's list, recall 1 that
    // none of the source's events was missed.
    EXPECT_NE(run.out.find("precisione: 1.000\nrichiamo: 1.000\n"), std::string::npos) << run.out;
    // Another seed's events are not these.
    run = cli({"events", recording_, "--truth", "sim:10:events"});
    // A poor match is a result and not a failure, so the status is still 0.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("richiamo: 1.000\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace virelo
