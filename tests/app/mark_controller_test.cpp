// Marks from the main window's side: the click on the traces, the mark
// jumps, the note of each screen's mark, deleting and listing, against a real
// annotation database in a temporary folder.

#include "app/mark_controller.h"
#include "annotations/annotation_db.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

class MarkControllerTest : public ::testing::Test {
  protected:
    MarkControllerTest()
        : db_(folder_.path()),
          book_(db_),
          marks_(MarkController::Parts{run_, current_, dialogs_, book_, pager_}) {
        EXPECT_TRUE(db_.checkAnnotationDb().ok());
        QObject::connect(&marks_, &MarkController::blockFlagWanted, [this] { ++flags_; });
        QObject::connect(&marks_, &MarkController::markLineWanted, [this] { ++lines_; });
        QObject::connect(&marks_, &MarkController::jumpWanted,
                         [this](int64_t record) { jumps_.push_back(record); });
        QObject::connect(&marks_, &MarkController::markNoteShown,
                         [this](const QString& text) { note_ = text; });
        QObject::connect(&marks_, &MarkController::commentWindowWanted,
                         [this](const std::string& title, int32_t record, bool listing) {
                             windows_.push_back({title, record, listing});
                         });
        play("l'uva.txt");
    }
    void play(const std::string& title) { current_.choose(folder_.path() + "/" + title, title); }
    std::vector<int32_t> stored(const std::string& title) {
        auto rows = db_.listMarks(title);
        EXPECT_TRUE(rows.ok()) << rows.message();
        std::vector<int32_t> records;
        for (const MarkListRow& row : rows.value())
            records.push_back(row.record.value_or(-1));
        return records;
    }
    struct Window {
        std::string title;
        int32_t record;
        bool listing;
        bool operator==(const Window&) const = default;
    };

    testing::TempFolder folder_;
    RunState run_;
    CurrentRecording current_;
    ScreenPager pager_;
    ScriptedDialogs dialogs_;
    AnnotationDb db_;
    MarkBook book_;
    MarkController marks_;
    int flags_ = 0;  // blockFlagWanted
    int lines_ = 0;
    std::vector<int64_t> jumps_;
    QString note_ = "prima";
    std::vector<Window> windows_;
};

TEST_F(MarkControllerTest, TwoClicksOnOneScreenAddThenOpenTheCommentWindow) {
    pager_.setScreenStartRecord(1);  // the first screen of a playback
    dialogs_.answerNo();
    marks_.traceClicked(true);
    EXPECT_EQ(lines_, 1);
    EXPECT_EQ(flags_, 1);
    EXPECT_EQ(dialogs_.questions(), QStringList{"Vuoi inserire anche un commento?"});
    EXPECT_EQ(stored("l'uva.txt"), std::vector<int32_t>{1});
    EXPECT_TRUE(windows_.empty());
    EXPECT_FALSE(run_.paused());

    marks_.traceClicked(true);
    EXPECT_EQ(dialogs_.questions().size(), 1);  // no second question
    EXPECT_EQ(stored("l'uva.txt"), std::vector<int32_t>{1});
    EXPECT_TRUE(run_.paused());
    EXPECT_EQ(windows_, (std::vector<Window>{{"l'uva.txt", 1, false}}));

    // Yes to the question pauses and opens the window at once.
    run_.setPaused(false);
    pager_.setScreenStartRecord(7);
    dialogs_.answerYes();
    marks_.traceClicked(true);
    EXPECT_TRUE(run_.paused());
    EXPECT_EQ(windows_.back(), (Window{"l'uva.txt", 7, false}));
}

TEST_F(MarkControllerTest, WithMarkUncheckedOrNoRecordingOrAnUnrecordedLiveView) {
    marks_.traceClicked(false);
    EXPECT_EQ(lines_, 0);
    EXPECT_EQ(flags_, 0);

    // A live view that is not recorded: the line and the flag for the next
    // recording, but no mark under another recording's title.
    run_.beginLive();
    marks_.traceClicked(true);
    EXPECT_EQ(lines_, 1);
    EXPECT_EQ(flags_, 1);
    EXPECT_TRUE(stored("l'uva.txt").empty());
    EXPECT_TRUE(dialogs_.shown().empty());
    // Recorded, it is a mark of the recording.
    run_.setRecording(true);
    dialogs_.answerNo();
    marks_.traceClicked(true);
    EXPECT_EQ(stored("l'uva.txt"), std::vector<int32_t>{1});

    current_.clear();
    marks_.traceClicked(true);
    EXPECT_EQ(lines_, 3);
    EXPECT_EQ(dialogs_.questions().size(), 1);
}

TEST_F(MarkControllerTest, JumpsFromTheScreenInViewToTheNearestMarks) {
    for (int32_t record : {30, 10, 20})
        ASSERT_TRUE(db_.addMark("l'uva.txt", record).ok());
    struct Case {
        int64_t screen;
        bool forward;
        std::optional<int64_t> target;
    };
    const Case cases[] = {{20, false, 10},          {20, true, 30},  {10, false, std::nullopt},
                          {30, true, std::nullopt}, {25, false, 20}, {5, true, 10},
                          {31, false, 30}};
    for (const Case& c : cases) {
        jumps_.clear();
        pager_.setScreenStartRecord(c.screen);
        c.forward ? marks_.jumpToNextMark() : marks_.jumpToPreviousMark();
        std::vector<int64_t> expected;
        if (c.target)
            expected.push_back(*c.target);
        EXPECT_EQ(jumps_, expected) << c.screen << (c.forward ? " forward" : " back");
    }
    jumps_.clear();
    current_.clear();
    marks_.jumpToNextMark();
    EXPECT_TRUE(jumps_.empty());
}

// The notes of every mark on the screen being drawn show, whatever record
// the screen begins with: a playback's screens begin at 2, 6, ... while
// marks set during the recording were stored at 1, 4, ... (the last record
// written when the live screen began).
TEST_F(MarkControllerTest, TheNotesOfEveryMarkOnTheScreenShowWhereverTheScreenBegins) {
    for (auto [record, note] :
         {std::pair{1, "primo schermo"}, std::pair{4, "foglia mossa"}, std::pair{7, "al vento"}}) {
        ASSERT_TRUE(db_.addMark("l'uva.txt", record).ok());
        ASSERT_TRUE(db_.setMarkNote("l'uva.txt", record, note).ok());
    }
    ASSERT_TRUE(db_.addMark("l'uva.txt", 6).ok());  // without a note
    struct Read {
        int64_t screen;
        int64_t record;  // the record just read
        bool showNotes;
        const char* expected;
    };
    const Read reads[] = {
        {2, 2, true, "n° Record 1 alle 10:00:02\nprimo schermo"},
        {2, 3, true, "-"},  // nothing new: the box stays as it was
        {2, 4, true,
         "n° Record 1 alle 10:00:02\nprimo schermo\n\nn° Record 4 alle 10:00:04\nfoglia mossa"},
        {6, 6, true, "-"},  // record 5 and 6: a mark without a note
        {6, 7, true, "n° Record 7 alle 10:00:07\nal vento"},
        {10, 10, false, "-"},  // notes switched off
    };
    for (const Read& r : reads) {
        note_ = "-";
        pager_.setScreenStartRecord(r.screen);
        const QString time = QStringLiteral("10:00:%1").arg(r.record, 2, 10, QLatin1Char('0'));
        marks_.recordRead(r.showNotes, r.record + 1, time);
        // "-": the box was left as it was.
        EXPECT_EQ(note_, QString::fromUtf8(r.expected)) << r.screen << " " << r.record;
    }
}

// The first screen's mark, stored at record 1 while recording, is the mark
// of a playback's first screen (record 2): a click finds it, "Lista mark"
// opens it.
TEST_F(MarkControllerTest, TheFirstScreensMarkIsFoundFromAPlaybacksFirstScreen) {
    ASSERT_TRUE(db_.addMark("l'uva.txt", 1).ok());
    pager_.setScreenStartRecord(2);
    marks_.traceClicked(true);
    EXPECT_TRUE(dialogs_.questions().isEmpty());
    EXPECT_EQ(stored("l'uva.txt"), std::vector<int32_t>{1});
    EXPECT_EQ(windows_, (std::vector<Window>{{"l'uva.txt", 1, false}}));
    marks_.listMarks();
    EXPECT_EQ(windows_.back(), (Window{"l'uva.txt", 1, true}));
}

TEST_F(MarkControllerTest, TheShowNoteBoxAsksBeforeSwitchingOn) {
    std::vector<bool> shown;
    QObject::connect(&marks_, &MarkController::markNotesShown,
                     [&](bool on) { shown.push_back(on); });
    dialogs_.answerYes();
    marks_.showNoteClicked(true);
    EXPECT_EQ(note_, QStringLiteral("In questo riquadro vengono visualizzate le note inserite sui "
                                    "mark, mentre scorre la lettura dei dati"));
    dialogs_.answerNo();
    marks_.showNoteClicked(true);
    marks_.showNoteClicked(false);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(dialogs_.questions().front(),
              "Questa funzione permette di visualizzare le note inserite sui mark, attivo?");
}

TEST_F(MarkControllerTest, DeletingAllMarksAndListingThem) {
    for (int32_t record : {3, 9})
        ASSERT_TRUE(db_.addMark("l'uva.txt", record).ok());
    ASSERT_TRUE(db_.addMark("altro.txt", 3).ok());
    // The recording is chosen for the deletion only: a cancel, a No or a
    // deletion leave the current recording as it is.
    play("altro.txt");
    dialogs_.answerCancel();
    marks_.deleteAllMarks();
    EXPECT_EQ(current_.title(), "altro.txt");
    EXPECT_EQ(stored("l'uva.txt").size(), 2u);
    current_.clear();
    marks_.listMarks();
    EXPECT_EQ(dialogs_.messages(), QStringList{"Per vedere i mark devi prima aprire un file"});

    play("altro.txt");
    const QString chosen = QString::fromStdString(folder_.path() + "/l'uva.txt");
    dialogs_.answerFile(chosen);
    dialogs_.answerNo();
    marks_.deleteAllMarks();
    EXPECT_EQ(stored("l'uva.txt").size(), 2u);
    dialogs_.answerFile(chosen);
    dialogs_.answerYes();
    marks_.deleteAllMarks();
    EXPECT_EQ(dialogs_.questions().back(),
              "Vuoi eliminare tutti i mark dal file di registrazione: " + chosen);
    EXPECT_TRUE(stored("l'uva.txt").empty());
    EXPECT_EQ(stored("altro.txt"), std::vector<int32_t>{3});
    EXPECT_EQ(dialogs_.messages().back(),
              "Tutti i marker sono stati eliminati dal file di registrazione: l'uva.txt");
    EXPECT_EQ(current_.title(), "altro.txt");

    pager_.setScreenStartRecord(9);
    marks_.listMarks();
    EXPECT_EQ(windows_, (std::vector<Window>{{"altro.txt", 9, true}}));
}

TEST_F(MarkControllerTest, AMarkThatCannotBeStoredIsToldOnce) {
    // The database turns unreadable under the program.
    db_.release();
    std::filesystem::remove(db_.filePath());
    std::filesystem::create_directory(db_.filePath());
    marks_.traceClicked(true);
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].startsWith(QString::fromUtf8(
        "Il mark (o il suo commento) non è stato salvato nel database delle annotazioni: ")));
    EXPECT_TRUE(dialogs_.questions().isEmpty());
    EXPECT_EQ(flags_, 1);  // the recording's flag is not lost
}

}  // namespace
}  // namespace virelo
