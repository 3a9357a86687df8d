// The listing window: its table, its question and file dialog, its header
// text, its failures, and that it leaves a running playback alone.

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <fstream>

#include "playback/listing_window.h"
#include "playback/playback_engine.h"
#include "tests/playback/recording_fixture.h"
#include "tests/support/event_pump.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

using testing::DefaultFixtureByte;
using testing::PumpUntil;
using testing::WriteRecordingFixture;

const QString kWarning = QString::fromUtf8(
    "Attenzione la lettura del file se è molto grande, impiegherà diversi minuti, continuo?");

// Drives the real window through its buttons, with scripted answers in place of the dialogs.
// Answers are queued first, then a button is clicked, and dialogs_ afterwards tells what was
// shown.
class ListingWindowTest : public ::testing::Test {
  protected:
    ListingWindowTest() : window_(dialogs_) {}

    QString file(const QString& name) {
        return QString::fromStdString(folder_.path()) + "/" + name;
    }
    // Widgets are found by object name, so these strings have to match the names the window gives
    // its children.
    QTableView& table() { return *window_.findChild<QTableView*>("ListView1"); }
    QPlainTextEdit& text() { return *window_.findChild<QPlainTextEdit*>("tx_testo"); }
    QPushButton& button(const char* name) { return *window_.findChild<QPushButton*>(name); }
    QString cell(int row, int column) {
        return table().model()->index(row, column).data().toString();
    }
    // Answers Yes and chooses path, then clicks "Leggi file".
    void list(const QString& path) {
        // The answers go in the order the window asks, first the question and then the file. They
        // must be queued before the click, because click() runs the handler before it returns.
        dialogs_.answerYes();
        dialogs_.answerFile(path);
        button("cmd_readFile").click();
    }

    testing::TempFolder folder_;
    // Declared before window_, which is constructed with it: members are built in this order and
    // destroyed in reverse.
    ScriptedDialogs dialogs_;
    ListingWindow window_;
};

TEST_F(ListingWindowTest, OpensWithAnEmptyTableOfSixColumnsSizedToTheirHeaders) {
    EXPECT_EQ(window_.windowTitle(), "Lettura file di registrazione");
    // The window must not block the others, since it can be used while a playback is running.
    EXPECT_FALSE(window_.isModal());
    EXPECT_EQ(button("cmd_readFile").text(), "Leggi file");
    EXPECT_EQ(button("cmdExit").text(), "Esci");
    EXPECT_TRUE(text().toPlainText().isEmpty());
    EXPECT_EQ(text().palette().color(QPalette::Base), QColor(255, 255, 192));
    EXPECT_EQ(text().palette().color(QPalette::Text), QColor(0, 0, 192));

    QAbstractItemModel& model = *table().model();
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_EQ(model.columnCount(), 6);
    QHeaderView& header = *table().horizontalHeader();
    const QFontMetrics metrics(header.font());
    for (int c = 0; c < 6; ++c) {
        const QString title = model.headerData(c, Qt::Horizontal).toString();
        // The width comes from the header's own font, so the check holds whatever font the
        // platform picks.
        EXPECT_GE(header.sectionSize(c), metrics.horizontalAdvance(title)) << title.toStdString();
    }
    EXPECT_EQ(table().editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(ListingWindowTest, ListsARecordingUnderItsHeaderText) {
    WriteRecordingFixture(file("tre.txt").toStdString(), 3, DefaultFixtureByte);
    window_.show();
    list(file("tre.txt"));

    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[0].text, kWarning);
    EXPECT_EQ(dialogs_.shown()[0].icon, BoxIcon::None);
    EXPECT_EQ(dialogs_.shown()[0].defaultAnswer, DefaultAnswer::Yes);
    EXPECT_EQ(dialogs_.shown()[1].kind, ScriptedDialogs::Shown::Kind::OpenFile);
    EXPECT_EQ(dialogs_.shown()[1].text, "Text files (*.TXT)|*.txt");
    // The question and the file dialog are in shown() but do not count as messages, so an empty
    // list means that no error was reported.
    EXPECT_TRUE(dialogs_.messages().isEmpty());

    // Three lines each end with a break, so the split gives a fourth, empty part. The fields keep
    // their padding and stay 513 characters long.
    const QStringList lines = text().toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "Nome del File: " + file("tre.txt"));
    EXPECT_EQ(lines[1].size(), 513);
    EXPECT_TRUE(lines[1].startsWith("fixture  "));
    EXPECT_EQ(lines[2].size(), 513);
    EXPECT_TRUE(lines[2].startsWith("05/03/2007 10:00:00:100:0:20 "));
    EXPECT_EQ(lines[3], "");

    ASSERT_EQ(table().model()->rowCount(), 300);
    EXPECT_EQ(cell(0, 0), "1");
    EXPECT_EQ(cell(0, 1), "2");  // channel 1 of record 2 holds 2
    EXPECT_EQ(cell(0, 3), "2");  // channel 2 at position 1 holds 2
    // Row index 100 is the first sample of record 3: ripple 3, and 3 * 6 / 256 = 0.0703125 volts.
    EXPECT_EQ(cell(100, 0), "101");
    EXPECT_EQ(cell(100, 1), "3");
    EXPECT_EQ(cell(100, 2), "0.0703125");
    // The last row is record 4, position 100. The tide byte is the position plus one, 101, which
    // gives 101 * 6 / 256 = 2.3671875 volts.
    EXPECT_EQ(cell(299, 0), "300");
    EXPECT_EQ(cell(299, 1), "4");
    EXPECT_EQ(cell(299, 3), "101");
    EXPECT_EQ(cell(299, 4), "2.3671875");
    // The wait cursor must not outlast the reading.
    EXPECT_NE(window_.cursor().shape(), Qt::WaitCursor);
    // No text is cut: every column is at least as wide as its texts.
    const QFontMetrics metrics(table().font());
    for (int row = 0; row < 300; ++row) {
        // Only five columns are measured, as the sixth has empty cells.
        for (int column = 0; column < 5; ++column) {
            ASSERT_LT(metrics.horizontalAdvance(cell(row, column)),
                      table().horizontalHeader()->sectionSize(column))
                << row << " " << column;
        }
    }

    // A second listing replaces the first.
    WriteRecordingFixture(file("uno.txt").toStdString(), 1, DefaultFixtureByte);
    list(file("uno.txt"));
    // 100 rows and not 400: the rows of the first file are gone.
    EXPECT_EQ(table().model()->rowCount(), 100);
    EXPECT_TRUE(text().toPlainText().startsWith("Nome del File: " + file("uno.txt") + "\n"));
}

TEST_F(ListingWindowTest, NoLeavesEverythingAndACancelledDialogEmptiesTheTable) {
    WriteRecordingFixture(file("due.txt").toStdString(), 2, DefaultFixtureByte);
    list(file("due.txt"));
    ASSERT_EQ(table().model()->rowCount(), 200);
    const QString header = text().toPlainText();

    dialogs_.answerNo();
    button("cmd_readFile").click();
    // Two dialogs came from the first listing and one is the new question, so no file dialog
    // followed the No.
    EXPECT_EQ(dialogs_.shown().size(), 3u) << "No asks for no file";
    EXPECT_EQ(table().model()->rowCount(), 200);
    EXPECT_EQ(text().toPlainText(), header);

    // Yes followed by a cancelled file dialog differs from No: the old listing is cleared, and no
    // message is shown.
    dialogs_.answerYes();
    dialogs_.answerCancel();
    button("cmd_readFile").click();
    EXPECT_EQ(table().model()->rowCount(), 0);
    EXPECT_TRUE(text().toPlainText().isEmpty());
    EXPECT_TRUE(dialogs_.messages().isEmpty());
}

TEST_F(ListingWindowTest, AFileThatCannotBeReadIsReportedAndNothingIsListed) {
    // Much shorter than a record, while manca.txt is never created; both failures have to look the
    // same to the user.
    std::ofstream(file("corto.txt").toStdString()) << "non una registrazione";
    for (const QString& path : {file("corto.txt"), file("manca.txt")}) {
        list(path);
        ASSERT_EQ(dialogs_.messages().size(), 1) << path.toStdString();
        // The error box comes after the question and the file dialog, so it is the last entry.
        const ScriptedDialogs::Shown& shown = dialogs_.shown().back();
        EXPECT_TRUE(shown.text.contains(path)) << shown.text.toStdString();
        EXPECT_EQ(shown.icon, BoxIcon::Critical);
        EXPECT_EQ(table().model()->rowCount(), 0);
        EXPECT_TRUE(text().toPlainText().isEmpty());
        EXPECT_NE(window_.cursor().shape(), Qt::WaitCursor);
        // Starts a fresh record of dialogs, so that the count of one message holds for the next
        // path too. It is assigned in place because the window goes on using this object.
        dialogs_ = ScriptedDialogs();
    }
}

TEST_F(ListingWindowTest, EsciClosesTheWindow) {
    window_.show();
    ASSERT_TRUE(window_.isVisible());
    button("cmdExit").click();
    EXPECT_FALSE(window_.isVisible());
}

// What a playback draws: the record and position of every step.
class StepProbe : public TraceDrawer {
  public:
    // Stands in for the real drawing: it notes the engine's position and two channels of the frame
    // at each step, so that two playbacks can be compared step by step.
    explicit StepProbe(PlaybackEngine& engine) : engine_(engine) {}
    void startNewScreen() override {}
    void drawStep(const SampleFrame& frame, TraceCursor&) override {
        steps.push_back({engine_.position().recordCounter, engine_.position().blockPosition,
                         frame[2], frame[3]});
        // The size grows by one with each step, so equality is met once and during runs a single
        // time, inside drawStep with the engine in the middle of its step. An empty function is
        // skipped.
        if (steps.size() == duringStep && during)
            during();
    }

    struct Step {
        int64_t recordCounter;
        int position;
        int32_t channel1;
        int32_t channel2;
        // Compares all four members, which lets whole vectors of steps be compared with one
        // EXPECT_EQ.
        bool operator==(const Step&) const = default;
    };
    std::vector<Step> steps;
    size_t duringStep = 0;
    std::function<void()> during;

  private:
    PlaybackEngine& engine_;
};

// Plays path to its end; during(), when given, runs inside the 700th step.
std::vector<StepProbe::Step> Play(const std::string& path, std::function<void()> during = {}) {
    // Each object refers to those before it: the engine to run and pager, the probe to the engine.
    // The order of these declarations has to stay.
    RunState run;
    ScreenPager pager;
    PlaybackEngine engine(run, pager);
    StepProbe probe(engine);
    // Step 700 is sample 188 of the second data record (700 - 512), well inside the file, with
    // steps both before and after it.
    probe.duringStep = 700;
    probe.during = std::move(during);
    pager.setDrawer(&probe);
    engine.setSpeed(0);
    std::optional<PlaybackEngine::End> ended;
    // Connected before the engine runs, so that the end cannot be missed.
    QObject::connect(&engine, &PlaybackEngine::finished,
                     [&](PlaybackEngine::End end) { ended = end; });
    EXPECT_TRUE(engine.open(path).ok());
    run.beginPlayback();
    engine.run();
    // The playback goes on through the event loop, so events are pumped until the end arrives.
    EXPECT_TRUE(PumpUntil([&] { return ended.has_value(); }));
    EXPECT_EQ(ended, PlaybackEngine::End::Finished);
    return probe.steps;
}

TEST_F(ListingWindowTest, AListingDuringAPlaybackOfTheSameFileLeavesThePlaybackAlone) {
    const std::string path = file("suonata.txt").toStdString();
    WriteRecordingFixture(path, 3, DefaultFixtureByte);
    // The same file played without a listing is the measure for the second run.
    const std::vector<StepProbe::Step> alone = Play(path);
    // One step for each of the 512 samples of three records, 1536 in all, which also shows that
    // step 700 is reached.
    ASSERT_EQ(alone.size(), 3u * 512);

    bool listed = false;
    const std::vector<StepProbe::Step> withListing = Play(path, [&] {
        // Opens and reads the file while the engine is halfway through playing it, all within one
        // drawing step.
        list(file("suonata.txt"));
        listed = table().model()->rowCount() == 300;
    });
    // Without this the test would pass even if the listing had never run, since the two playbacks
    // would then be equal anyway.
    EXPECT_TRUE(listed);
    EXPECT_EQ(withListing, alone);
}

}  // namespace
}  // namespace virelo
