// Playback through its controller: Play, RePlay, the end message, the record
// navigation, with scripted dialogs and fixture recordings.

#include "app/playback_controller.h"
#include "annotations/annotation_db.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/playback/recording_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::DefaultFixtureByte;
using testing::FakeClock;
using testing::PumpUntil;
using testing::WriteRecordingFixture;

// Runs a playback controller without a main window and checks what it reports. Its signals are
// collected in one record of values, its dialogs are answered from a script, and drawn steps are
// merely counted. A test writes a fixture recording, starts it with play(), checks what was
// already reported during that call, then pumps events with ended() and checks the messages and
// totals. Speed 0 is the fixture's setting; tests that must act in the middle of a playback choose
// speed 1 and first wait for a known position.
const QString kEnd = QStringLiteral("Fine della lettura");

// Stands in for the screen behind pager_: it draws nothing and leaves the cursor alone, so steps
// is the number of samples that reached the drawing side.
struct StepCounter : TraceDrawer {
    int64_t steps = 0;
    void startNewScreen() override {}
    void drawStep(const SampleFrame&, TraceCursor&) override { ++steps; }
};

// What the controller told the window.
struct Shown {
    int stops = 0;  // the run state went back to idle
    int starting = 0;
    int recordingChanges = 0;
    int markNoteCleared = 0;
    int zoomCorrections = 0;
    QString startTime;
    // Starts at -1, which no recording can report, so a signal that never came is not mistaken for
    // a count of 0.
    int64_t recordCount = -1;
    int64_t nextRecord = 0;
    QString recordTime;
    std::vector<int64_t> jumps;
    // -1 again means "never reported"; zeros are a real answer here, given for a recording without
    // stored knobs.
    std::array<int, 4> knobs{-1, -1, -1, -1};
    bool knobsStored = false;
};

class PlaybackControllerTest : public ::testing::Test {
  protected:
    PlaybackControllerTest()
        : annotations_(folder_.path()),
          elapsed_(clock_),
          pager_(&sink_),
          playback_(PlaybackController::Parts{run_, current_, dialogs_, annotations_, elapsed_,
                                              pager_, &wait_}) {
        // The database is prepared before any test adds rows. EXPECT is used because a fatal
        // ASSERT cannot be used in a constructor.
        EXPECT_TRUE(annotations_.checkAnnotationDb().ok());
        playback_.setSpeed(0);
        // The signal does not say what changed, so the previous state is kept in wasRunning_ and a
        // stop is counted on the step from running to idle. A change that leaves the state idle
        // adds nothing.
        QObject::connect(&run_, &RunState::changed, [this] {
            if (run_.idle() && wasRunning_)
                ++shown_.stops;
            wasRunning_ = !run_.idle();
        });
        QObject::connect(&current_, &CurrentRecording::changed,
                         [this] { ++shown_.recordingChanges; });
        PlaybackController* p = &playback_;
        QObject::connect(p, &PlaybackController::starting, [this] { ++shown_.starting; });
        QObject::connect(p, &PlaybackController::markNoteCleared,
                         [this] { ++shown_.markNoteCleared; });
        QObject::connect(p, &PlaybackController::zoomCorrected,
                         [this] { ++shown_.zoomCorrections; });
        QObject::connect(p, &PlaybackController::startTimeShown,
                         [this](const QString& time) { shown_.startTime = time; });
        QObject::connect(p, &PlaybackController::recordCountKnown,
                         [this](int64_t count) { shown_.recordCount = count; });
        QObject::connect(p, &PlaybackController::recordShown,
                         [this](int64_t next, const QString& time) {
                             shown_.nextRecord = next;
                             shown_.recordTime = time;
                         });
        // Kept as a list, in order, so a test can check each jump and also that a refused jump
        // reported nothing.
        QObject::connect(p, &PlaybackController::recordNumberShown,
                         [this](int64_t record) { shown_.jumps.push_back(record); });
        // The flag tells a stored row of zeros from no row at all; the four numbers alone are the
        // same in both cases.
        QObject::connect(p, &PlaybackController::knobSettingsFound,
                         [this](const std::array<int, 4>& knobs, bool stored) {
                             shown_.knobs = knobs;
                             shown_.knobsStored = stored;
                         });
    }
    // Stop as the window asks for it.
    void stop() { run_.requestStop(); }
    std::string file(const std::string& name) const { return folder_.path() + "/" + name; }
    // Returns without waiting for the end, unlike the playback itself, so a test can look at the
    // values reported at the start or step in while it runs.
    void play(const std::string& path) {
        dialogs_.answerFile(QString::fromStdString(path));
        playback_.play();
    }
    // Gives the result back instead of asserting, so that the ASSERT stands in the test body and
    // really ends the test.
    bool ended() {
        return PumpUntil([&] { return !playback_.running(); });
    }

    // Members are built in this order: annotations_ needs the path of folder_, elapsed_ needs
    // clock_, pager_ needs sink_, and playback_ takes nearly all of them. Moving one up or down
    // can hand out an object not yet built.
    testing::TempFolder folder_;
    WaitWindow wait_;
    RunState run_;
    CurrentRecording current_;
    bool wasRunning_ = false;
    ScriptedDialogs dialogs_;
    FakeClock clock_;
    AnnotationDb annotations_;
    ElapsedClock elapsed_;
    StepCounter sink_;
    ScreenPager pager_;
    PlaybackController playback_;
    Shown shown_;
};

// Three records give a count of 4, and after the last one the next record is 5, one past the
// count. Each record is drawn as 512 steps, so 1536 in all.
TEST_F(PlaybackControllerTest, PlayingToTheEnd) {
    WriteRecordingFixture(file("basilico.txt"), 3, DefaultFixtureByte);
    play(file("basilico.txt"));
    EXPECT_EQ(dialogs_.shown()[0].text, "Text files (*.TXT)|*.txt");
    EXPECT_EQ(current_.title(), "basilico.txt");
    EXPECT_EQ(shown_.recordingChanges, 2);  // chosen, then its information
    // From here to the infoText check nothing has been pumped: these values must be set by the
    // time play() returns.
    EXPECT_EQ(shown_.starting, 1);
    EXPECT_EQ(shown_.startTime, "10:00:00");
    EXPECT_EQ(shown_.recordCount, 4);
    EXPECT_EQ(shown_.knobs, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_FALSE(shown_.knobsStored);
    // rfind with position 0 tries the start of the text alone, so this is a test for a prefix.
    EXPECT_EQ(current_.infoText().rfind("Nome del file:basilico.txt\r\n", 0), 0u);
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});
    EXPECT_EQ(shown_.nextRecord, 5);
    EXPECT_EQ(shown_.recordTime, "10:00:15");
    EXPECT_EQ(sink_.steps, 3 * 512);
    EXPECT_EQ(shown_.stops, 1);
    EXPECT_TRUE(run_.idle());
}

// A row that holds just a note still counts as stored, with zeros for its missing knobs.
// PlayingToTheEnd covers the other case, no row: zeros too, but stored is false.
TEST_F(PlaybackControllerTest, StoredKnobSettingsComeBackAndANoteOnlyRowGivesZeros) {
    WriteRecordingFixture(file("manopole.txt"), 1, DefaultFixtureByte);
    WriteRecordingFixture(file("nota.txt"), 1, DefaultFixtureByte);
    ASSERT_TRUE(annotations_.addKnobSettings("manopole.txt", KnobSettings{3, 0, 7, 11}).ok());
    ASSERT_TRUE(annotations_.addRecordingNote("nota.txt", "solo una nota").ok());
    play(file("manopole.txt"));
    EXPECT_EQ(shown_.knobs, (std::array<int, 4>{3, 0, 7, 11}));
    EXPECT_TRUE(shown_.knobsStored);
    ASSERT_TRUE(ended());
    play(file("nota.txt"));
    EXPECT_EQ(shown_.knobs, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(shown_.knobsStored);
    ASSERT_TRUE(ended());
}

// A recording with a header and no records is valid and ends with the usual message; a file of
// zero bytes gets a message of its own that names it.
TEST_F(PlaybackControllerTest, AHeaderOnlyFileEndsAtOnceAndAnEmptyOneSaysWhy) {
    WriteRecordingFixture(file("solo.txt"), 0, DefaultFixtureByte);
    play(file("solo.txt"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});

    std::ofstream(file("vuoto.txt")).close();
    play(file("vuoto.txt"));
    ASSERT_TRUE(ended());
    ASSERT_EQ(dialogs_.messages().size(), 2);
    EXPECT_NE(dialogs_.messages()[1], kEnd);
    EXPECT_TRUE(dialogs_.messages()[1].contains("vuoto.txt"))
        << dialogs_.messages()[1].toStdString();
    // Both files count as a stop, so even the empty one went through the running state and came
    // back to idle.
    EXPECT_EQ(shown_.stops, 2);
}

// A file that is not a recording is refused with a message, and leaves the
// current recording and its knobs as they were.
TEST_F(PlaybackControllerTest, ARefusedFileLeavesTheCurrentRecordingAndItsKnobs) {
    // A good recording with knobs that are not zero goes first, so that any reset by the refused
    // file would be visible.
    WriteRecordingFixture(file("manopole.txt"), 1, DefaultFixtureByte);
    ASSERT_TRUE(annotations_.addKnobSettings("manopole.txt", KnobSettings{3, 0, 7, 11}).ok());
    play(file("manopole.txt"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(shown_.knobs, (std::array<int, 4>{3, 0, 7, 11}));

    // 5000 bytes, so the refusal comes from the content and not from the file being empty.
    std::ofstream(file("suono.wav")) << std::string(5000, 'R');
    play(file("suono.wav"));
    // Checked without pumping: the refusal happens inside play(), and no playback is started.
    EXPECT_FALSE(playback_.running());
    // The first message is the end of manopole.txt, the second the refusal.
    ASSERT_EQ(dialogs_.messages().size(), 2);
    EXPECT_TRUE(dialogs_.messages()[1].contains("non è una registrazione"))
        << dialogs_.messages()[1].toStdString();
    EXPECT_EQ(current_.path(), file("manopole.txt"));
    EXPECT_EQ(shown_.knobs, (std::array<int, 4>{3, 0, 7, 11}));
}

TEST_F(PlaybackControllerTest, RePlayBeforePlayAndACancelledPlay) {
    playback_.replay();
    EXPECT_EQ(dialogs_.messages(),
              QStringList{QString::fromUtf8("nessun file è stato già mandato in play, selezionare "
                                            "prima un file tramite il tasto play")});
    WriteRecordingFixture(file("uno.txt"), 1, DefaultFixtureByte);
    play(file("uno.txt"));
    ASSERT_TRUE(ended());
    // Cancelling the dialog must keep uno.txt current, because the RePlay below plays it without
    // asking for a file.
    dialogs_.answerCancel();
    playback_.play();
    EXPECT_FALSE(playback_.running());
    EXPECT_EQ(current_.path(), file("uno.txt"));
    playback_.replay();
    // One clearing in the whole test: the RePlay without a file and the two Play calls add none.
    EXPECT_EQ(shown_.markNoteCleared, 1);
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages().count(kEnd), 2);
}

// RePlay during a playback starts again from the beginning, and the interrupted run must not show
// an end message of its own.
TEST_F(PlaybackControllerTest, PlayDuringAPlaybackRestartsItWithOneMessageAtTheEnd) {
    WriteRecordingFixture(file("due.txt"), 2, DefaultFixtureByte);
    playback_.setSpeed(1);
    play(file("due.txt"));
    ASSERT_TRUE(PumpUntil([&] { return playback_.engine().position().blockPosition > 20; }));
    // Speed goes back to 0 once the middle of the recording is reached; the rest need not be slow.
    playback_.setSpeed(0);
    playback_.replay();
    // Read before any event is pumped: the counter is put back within replay() itself.
    EXPECT_EQ(playback_.engine().position().recordCounter, 2);
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});
}

TEST_F(PlaybackControllerTest, StopWhilePausedShowsTheEndMessage) {
    WriteRecordingFixture(file("tre.txt"), 3, DefaultFixtureByte);
    playback_.setSpeed(1);
    play(file("tre.txt"));
    ASSERT_TRUE(PumpUntil([&] { return playback_.engine().position().blockPosition > 5; }));
    run_.setPaused(true);
    // A pause that lasts: the loop goes idle and draws nothing more.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Taken after a first round of events, so a step already under way when the pause came is not
    // counted as drawing during the pause.
    int64_t held = playback_.engine().steps();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(playback_.engine().steps(), held);
    // Stopping lifts the pause at once; a loop held by the pause could not reach its end and show
    // the message.
    stop();
    EXPECT_FALSE(run_.paused());
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});
}

// Twelve records give a count of 13, the limit for jumps forward. Each jump moves by 4 and is
// dropped whole, not shortened, when it would pass the limit.
TEST_F(PlaybackControllerTest, JumpsMoveTheNextRecordAndShowIt) {
    WriteRecordingFixture(file("lunga.txt"), 12, DefaultFixtureByte);
    playback_.setSpeed(1);
    play(file("lunga.txt"));
    ASSERT_TRUE(PumpUntil([&] { return shown_.nextRecord == 3; }));
    // Paused so that the counter stands still and the sums below start from 3.
    run_.setPaused(true);
    playback_.jumpForward();  // 3 + 4
    playback_.jumpForward();  // 7 + 4
    playback_.jumpForward();  // 11 + 4 > 13: nothing
    playback_.jumpBack();     // 11 - 4
    playback_.scrollTo(9);
    // Five calls, four entries: the refused jump from 11 to 15 is not reported.
    EXPECT_EQ(shown_.jumps, (std::vector<int64_t>{7, 11, 7, 9}));
    run_.setPaused(false);
    // After the pause, record 9 is read and the next is 10; the screen begins at 9, so the jump
    // also started a new screen.
    ASSERT_TRUE(PumpUntil([&] { return shown_.nextRecord == 10; }));
    EXPECT_EQ(pager_.screenStartRecord(), 9);
    stop();
    ASSERT_TRUE(ended());
}

// The correction is told once, not at each of the 512 steps, and with zoom 1 no sample of the
// record is left out.
TEST_F(PlaybackControllerTest, AZoomOfOneHalfIsTakenAsOneAndTold) {
    WriteRecordingFixture(file("mezzo.txt"), 1, DefaultFixtureByte);
    playback_.setZoom(0.5);
    play(file("mezzo.txt"));
    ASSERT_TRUE(ended());
    EXPECT_EQ(shown_.zoomCorrections, 1);
    EXPECT_EQ(sink_.steps, 512);
}

// "Cerca >" through the controller: the please-wait window for level 4 only,
// shown and hidden; without a playback nothing is left behind; a search
// without a peak lets playback end with its message.
TEST_F(PlaybackControllerTest, PeakSearchWaitWindowAndItsEnds) {
    // With no playback to search in, the call must not leave a pause or a wait window behind,
    // since nothing would later undo them.
    playback_.searchPeak(4);
    EXPECT_FALSE(run_.paused());
    EXPECT_FALSE(wait_.isVisible());

    // A flat signal of 128 with a single sample of 240, on channel 1 of record 20, so there is one
    // place where the search can stop.
    WriteRecordingFixture(file("picchi.txt"), 30, [](int record, int channel, int j) {
        return static_cast<uint8_t>(channel == 1 && record == 20 && j == 9 ? 240 : 128);
    });
    playback_.setSpeed(1);
    play(file("picchi.txt"));
    ASSERT_TRUE(PumpUntil([&] { return shown_.nextRecord == 3; }));
    bool waitSeen = false;
    // The window is hidden again before PumpUntil returns, so it is looked at while the search
    // reports its records; with |= a single sighting is enough.
    QObject::connect(&playback_, &PlaybackController::recordNumberShown,
                     [&] { waitSeen |= wait_.isVisible(); });
    playback_.searchPeak(4);
    ASSERT_TRUE(PumpUntil([&] { return !playback_.searching(); }));
    EXPECT_TRUE(waitSeen);
    EXPECT_FALSE(wait_.isVisible());
    EXPECT_FALSE(run_.paused());
    // The last number reported is the record that holds the 240.
    EXPECT_EQ(shown_.jumps.back(), 20);

    // Searched again at once: the search moves on from the peak found, and
    // with 128 everywhere after it finds none.
    waitSeen = false;
    playback_.searchPeak(3);
    ASSERT_TRUE(PumpUntil([&] { return !playback_.searching(); }));
    EXPECT_FALSE(waitSeen);
    // The search that finds nothing runs to the end of the recording, and playback then ends by
    // itself without a stop.
    ASSERT_TRUE(ended());
    EXPECT_EQ(dialogs_.messages(), QStringList{kEnd});
}

}  // namespace
}  // namespace virelo
