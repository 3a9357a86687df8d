// One table of behaviour for both annotation stores: the SQLite file and
// the PostgreSQL server of the tests' own. Each test runs against each.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "annotations/annotation_db.h"
#include "annotations/mark_book.h"
#include "annotations/mark_comment.h"
#include "annotations/recording_notes.h"
#include "labdb/postgres_annotation_store.h"
#include "tests/labdb/test_postgres_server.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

template <typename T>
T ValueOf(const Result<T>& result) {
    EXPECT_TRUE(result.ok()) << result.message();
    return result.ok() ? result.value() : T{};
}

// List rows carry an optional record, so the expected vectors hold optionals too. Row order is
// kept, which lets one comparison check content and order.
std::vector<std::optional<std::int32_t>> Records(const std::vector<MarkListRow>& rows) {
    std::vector<std::optional<std::int32_t>> records;
    for (const MarkListRow& row : rows)
        records.push_back(row.record);
    return records;
}

std::vector<std::int32_t> Records(const std::vector<MarkRow>& rows) {
    std::vector<std::int32_t> records;
    for (const MarkRow& row : rows)
        records.push_back(row.record);
    return records;
}

class StoreBehaviourTest : public ::testing::TestWithParam<std::string> {
  protected:
    // gtest leaves out the test body when SetUp skips or fails an ASSERT, so the tests use store_
    // without looking for null. SQLite works in this test's own folder and PostgreSQL in a new
    // database on the shared server, so no test meets another's rows.
    void SetUp() override {
        if (GetParam() == "sqlite") {
            store_ = std::make_unique<AnnotationDb>(folder_.path());
        } else {
            std::string whyNot;
            TestPostgresServer* server = TestPostgresServer::Shared(&whyNot);
            if (!server) {
                // Only missing programs skip; a server that fails to start fails.
                ASSERT_FALSE(TestPostgresServer::Installed()) << whyNot;
                GTEST_SKIP() << whyNot;
            }
            store_ = std::make_unique<PostgresAnnotationStore>(server->newDatabase(), "");
        }
        ASSERT_TRUE(store_->checkAnnotationDb().ok());
    }

    // Members are destroyed in reverse order, so the store goes before the folder that holds its
    // SQLite file. Keep folder_ declared first.
    TempFolder folder_;
    std::unique_ptr<AnnotationStore> store_;
};

TEST_P(StoreBehaviourTest, TitlesCompareWithoutCaseForEveryLetterButLettersStayApart) {
    MarkBook book(*store_);
    ASSERT_TRUE(book.place("Misura È.txt", 3).ok());
    // È and è must match although they lie outside ASCII, so folding A to Z alone would fail here.
    // Dropping the accent, as in the third lookup, must find nothing.
    EXPECT_EQ(ValueOf(store_->findMark("misura è.txt", 3)).size(), 1u);
    EXPECT_EQ(ValueOf(store_->findMark("MISURA È.TXT", 3)).size(), 1u);
    EXPECT_TRUE(ValueOf(store_->findMark("misura e.txt", 3)).empty());
    // The same title in another case at the same record is a duplicate: a successful result that
    // says so, with no second row and no second title.
    EXPECT_EQ(ValueOf(book.place("MISURA è.txt", 3)), MarkBook::Placed::AlreadyThere);
    // The title is kept as first written.
    EXPECT_EQ(ValueOf(store_->listMarks("misura È.TXT")).at(0).title, "Misura È.txt");
    EXPECT_EQ(ValueOf(store_->listTitles()), std::vector<std::string>{"Misura È.txt"});
}

TEST_P(StoreBehaviourTest, MarksAreFoundListedInOrderAndDeleted) {
    MarkBook book(*store_);
    // Placed out of order, so the ascending list below cannot come from the order of insertion.
    for (int record : {40, 10, 25, 70})
        ASSERT_TRUE(book.place("prova.txt", record).ok());
    ASSERT_TRUE(book.place("altra.txt", 30).ok());
    EXPECT_EQ(Records(ValueOf(store_->listMarks("prova.txt"))),
              (std::vector<std::optional<std::int32_t>>{10, 25, 40, 70}));
    // Neighbours are strict: from 40 they are 25 and 70, not 40 itself. Past the last mark the
    // answer is an empty optional, not an error.
    EXPECT_EQ(ValueOf(book.previous("prova.txt", 40)), 25);
    EXPECT_EQ(ValueOf(book.next("prova.txt", 40)), 70);
    EXPECT_EQ(ValueOf(book.next("prova.txt", 70)), std::nullopt);
    // The upper bound is inclusive: 40 is returned for the range 20 to 40, while 10 and 70 fall
    // outside.
    EXPECT_EQ(Records(ValueOf(store_->marksBetween("prova.txt", 20, 40))),
              (std::vector<std::int32_t>{25, 40}));
    ASSERT_TRUE(DeleteOneMark(*store_, "PROVA.txt", 25).ok());
    // Deleting the same mark twice is a successful call with the outcome NotFound; ValueOf would
    // fail the test on an error.
    EXPECT_EQ(ValueOf(DeleteOneMark(*store_, "prova.txt", 25)), DeleteOutcome::NotFound);
    ASSERT_TRUE(book.deleteAll("prova.txt").ok());
    EXPECT_TRUE(ValueOf(store_->listMarks("prova.txt")).empty());
    EXPECT_EQ(ValueOf(store_->listMarks("altra.txt")).size(), 1u);
}

TEST_P(StoreBehaviourTest, CommentsAreStoredWithCrLfAndListedAsTheWindowShowsThem) {
    MarkBook book(*store_);
    ASSERT_TRUE(book.place("prova.txt", 5).ok());
    // Record 6 has no mark, and saving a comment there reports NoMark.
    EXPECT_EQ(ValueOf(SaveMarkComment(*store_, "prova.txt", 6, "nessun mark")),
              SaveOutcome::NoMark);
    ASSERT_EQ(ValueOf(SaveMarkComment(*store_, "prova.txt", 5, "foglia\nsecca 'x'; --")),
              SaveOutcome::Saved);
    // The store holds CRLF where the caller gave LF. The quotes and the double dash must come back
    // as plain text, which fails if the comment is ever read as SQL.
    EXPECT_EQ(ValueOf(store_->findMark("prova.txt", 5)).at(0).note, "foglia\r\nsecca 'x'; --");
    // Loading turns CRLF back into LF, so text that is loaded and saved again keeps its line ends.
    // noteAt, below, returns the stored form instead.
    const LoadedComment loaded = ValueOf(LoadMarkComment(*store_, "prova.txt", 5));
    EXPECT_EQ(loaded.comment, "foglia\nsecca 'x'; --");
    EXPECT_EQ(ValueOf(book.noteAt("prova.txt", 5))->text, "foglia\r\nsecca 'x'; --");
}

TEST_P(StoreBehaviourTest, ACommentChangedSinceItWasReadIsNotOverwritten) {
    MarkBook book(*store_);
    ASSERT_TRUE(book.place("prova.txt", 5).ok());
    // Read with no comment; someone else then writes one.
    ASSERT_TRUE(store_->setMarkNote("prova.txt", 5, "dell'altro").ok());
    // The third argument is the comment as the caller last read it, nullopt meaning none. The
    // store now holds another text, so a value comes back to signal the conflict and nothing is
    // written.
    const auto conflict =
        ValueOf(store_->setMarkNoteIfUnchanged("prova.txt", 5, std::nullopt, "mio"));
    ASSERT_TRUE(conflict.has_value());
    EXPECT_EQ(ValueOf(store_->findMark("prova.txt", 5)).at(0).note, "dell'altro");
    // Over the comment as it now is, the save goes through.
    EXPECT_FALSE(
        ValueOf(store_->setMarkNoteIfUnchanged("prova.txt", 5, "dell'altro", "mio")).has_value());
    EXPECT_EQ(ValueOf(store_->findMark("prova.txt", 5)).at(0).note, "mio");
    // A mark that is gone is no conflict and gets nothing.
    EXPECT_FALSE(
        ValueOf(store_->setMarkNoteIfUnchanged("prova.txt", 9, std::nullopt, "x")).has_value());
    // An empty optional is returned both for a completed save and for a missing mark, so this
    // lookup is what proves that no row was made for record 9.
    EXPECT_TRUE(ValueOf(store_->findMark("prova.txt", 9)).empty());
}

TEST_P(StoreBehaviourTest, ANoteChangedSinceItWasReadIsNotOverwritten) {
    // Knobs alone: no note yet, so a first note is no conflict.
    ASSERT_TRUE(SaveKnobSettings(*store_, "prova.txt", {1, 2, 3, 4}).ok());
    EXPECT_EQ(ValueOf(SaveRecordingNoteOver(*store_, "prova.txt", std::nullopt, "mia")),
              std::nullopt);
    // Someone else saves over it; a save over what was read before is held.
    ASSERT_TRUE(SaveRecordingNote(*store_, "PROVA.txt", "sua").ok());
    // The caller last read "mia" but the row now says "sua", so the save is held. The returned
    // value is what the question to the user is built from.
    const auto held = ValueOf(SaveRecordingNoteOver(*store_, "prova.txt", "mia", "mia, di nuovo"));
    ASSERT_TRUE(held.has_value());
    EXPECT_THAT(NoteChangedByOtherQuestion(*held),
                ::testing::StartsWith(
                    "La nota di questa registrazione è stata modificata da un altro utente"));
    EXPECT_EQ(ValueOf(LoadRecordingNote(*store_, "prova.txt")), "sua");
    // The knobs live in the same row as the note, so neither the saves nor the held one may
    // disturb them.
    EXPECT_EQ(ValueOf(LoadKnobSettings(*store_, "prova.txt")), (KnobSettings{1, 2, 3, 4}));
    // A first note where another has just written one is held too.
    ASSERT_TRUE(SaveRecordingNote(*store_, "altra.txt", "prima").ok());
    EXPECT_TRUE(ValueOf(SaveRecordingNoteOver(*store_, "altra.txt", std::nullopt, "x")));
}

TEST_P(StoreBehaviourTest, RecordingNotesAndKnobsShareOneRowPerRecording) {
    // Three spellings of one title must lead to one row. Each save changes its own part: the knobs
    // must not clear the note, and the second note must not clear the knobs.
    ASSERT_TRUE(SaveRecordingNote(*store_, "prova.txt", "pianta al sole").ok());
    ASSERT_TRUE(SaveKnobSettings(*store_, "PROVA.TXT", {1, 2, 3, 11}).ok());
    ASSERT_TRUE(SaveRecordingNote(*store_, "Prova.txt", "pianta all'ombra").ok());
    const auto rows = ValueOf(store_->findRecordingInfo("prova.txt"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].note, "pianta all'ombra");
    EXPECT_EQ(ValueOf(LoadKnobSettings(*store_, "prova.txt")), (KnobSettings{1, 2, 3, 11}));
    EXPECT_EQ(ValueOf(LoadRecordingNote(*store_, "altra.txt")), std::nullopt);
}

TEST_P(StoreBehaviourTest, GapsAndEventMarksKeepTheirOrderAndGoAsAWhole) {
    // The gap at record 7 is added before the one at 2, yet the list must begin with 2.
    ASSERT_TRUE(store_->addGap("prova.txt", {7, 12, 300, "2026-01-01T10:00:00", "b"}).ok());
    ASSERT_TRUE(store_->addGap("prova.txt", {2, 500, 3, "a", "b"}).ok());
    const auto gaps = ValueOf(store_->listGaps("PROVA.txt"));
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0], (GapRow{2, 500, 3, "a", "b"}));
    EXPECT_EQ(gaps[1].missingSamples, 300);
    ASSERT_TRUE(store_->deleteGaps("prova.txt").ok());
    EXPECT_TRUE(ValueOf(store_->listGaps("prova.txt")).empty());

    const EventMarkRow late{9, 2, "slow", 80.25, 91.5, -0.0125, 12.0, 33.5};
    const EventMarkRow early{3, 1, "fast", 20.125, 20.5, 0.0352, 0.3, 1.25};
    // Given late first, listed early first. Each replacement drops the whole former set: the next
    // call leaves late alone, and an empty list clears the recording's event marks.
    ASSERT_TRUE(store_->replaceEventMarks("prova.txt", {late, early}).ok());
    EXPECT_EQ(ValueOf(store_->listEventMarks("prova.txt")),
              (std::vector<EventMarkRow>{early, late}));
    ASSERT_TRUE(store_->replaceEventMarks("prova.txt", {late}).ok());
    EXPECT_EQ(ValueOf(store_->listEventMarks("prova.txt")), std::vector<EventMarkRow>{late});
    ASSERT_TRUE(store_->replaceEventMarks("prova.txt", {}).ok());
    EXPECT_TRUE(ValueOf(store_->listEventMarks("prova.txt")).empty());
}

TEST_P(StoreBehaviourTest, TheCheckRunsAgainOverStoredDataAndKeepsIt) {
    MarkBook book(*store_);
    ASSERT_TRUE(book.place("prova.txt", 1).ok());
    // After release the same store object must be usable again, and a second check over existing
    // tables must leave their rows in place.
    store_->release();
    ASSERT_TRUE(store_->checkAnnotationDb().ok());
    EXPECT_EQ(ValueOf(store_->listMarks("prova.txt")).size(), 1u);
}

// The parameter picks the store in SetUp, where any value but "sqlite" means PostgreSQL, and it is
// also the test's name suffix. gtest accepts just letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(BothStores, StoreBehaviourTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace virelo::testing
