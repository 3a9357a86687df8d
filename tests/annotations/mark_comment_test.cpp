// The comment of one mark without its window: what is shown of a stored
// comment, the list of all comments, and the texts, on a real database.

#include "annotations/mark_comment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using testing::TempFolder;
using testing::ValueOf;

// Follows a mark's comment from the stored text to what the user reads. CommentForDisplay and the
// message texts are tested as plain functions, while the list tests store marks and notes first
// and then compare the whole text that ListMarkComments joins from them. Expected texts are mostly
// written out in full, with accented letters as UTF-8 bytes, so a change of wording or of a line
// break fails here.
const std::string kPrompt(markcomment::kNoCommentPrompt);

TEST(MarkCommentDisplay, WhatAnEarlierWindowStoredAroundTheCommentIsNotShown) {
    struct Case {
        const char* what;
        std::string stored;
        std::string shown;
    };
    // The rules behind the cases: CRLF becomes LF; whole header lines at the very start are
    // dropped, however many and whatever their number; the prompt is dropped only right after
    // them. Breaks at the end go only when a header was found, so the first case keeps its last
    // "\n" and the second loses it.
    const Case cases[] = {
        {"a comment of the user's own, line breaks as the box holds them",
         "foglia mossa\r\nalle 10:15\r\n", "foglia mossa\nalle 10:15\n"},
        {"one header line and the break added at the opening",
         "n\xC2\xB0 record=10\r\nfoglia mossa\r\n", "foglia mossa"},
        {"a new mark saved without clearing, then opened and saved again",
         "n\xC2\xB0 record=10\r\nn\xC2\xB0 record=10\r\n" + kPrompt + "\r\nfoglia\r\n\r\n",
         "foglia"},
        {"only the window's own lines: nothing of the user's", "n\xC2\xB0 record=7\r\n" + kPrompt,
         ""},
        {"the header of another screen (saved after playback moved on)",
         "n\xC2\xB0 record=10\r\nsullo schermo 20", "sullo schermo 20"},
        {"a header line with more on it is the user's", "n\xC2\xB0 record=10 circa\r\nx",
         "n\xC2\xB0 record=10 circa\nx"},
        {"a header line further down is the user's", "vedi\r\nn\xC2\xB0 record=10",
         "vedi\nn\xC2\xB0 record=10"},
        {"the prompt without a header line before it is the user's", kPrompt + "\r\nx",
         kPrompt + "\nx"},
        {"the prompt after the user's first line stays", "n\xC2\xB0 record=3\r\nmio\r\n" + kPrompt,
         "mio\n" + kPrompt},
        {"an empty comment", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CommentForDisplay(c.stored), c.shown);
    }
}

TEST(MarkCommentTexts, AreTheProgramsOwn) {
    EXPECT_EQ(MarkHeaderLine(10), "n\xC2\xB0 record=10");
    // A mark without a record number keeps the line, which then ends at the equals sign.
    EXPECT_EQ(MarkHeaderLine(std::nullopt), "n\xC2\xB0 record=");
    EXPECT_EQ(NoMarkHereText(1234),
              "Non \xC3\xA8 stato nessun inserito mark in questo punto della registrazione - "
              "n\xC2\xB0 Record=1234");
    EXPECT_EQ(DeleteNotFoundText("l'orto.txt", 10),
              "Il mark sul file:l'orto.txt N\xC2\xB0 record=10 non \xC3\xA8 stato trovato, "
              "eliminazione non riuscita");
    // The literal is cut before the 10 because a hex escape takes in every hex digit that follows:
    // in one piece, \xB010 would be read as a single character.
    EXPECT_EQ(MarkDeletedNoteText(10),
              "Mark su record n\xC2\xB0"
              "10 \xC3\xA8 stato elinimanato");
}

class MarkListTest : public ::testing::Test {
  protected:
    // In SetUp, where a fatal assertion is allowed and keeps the test body from running without a
    // database.
    void SetUp() override { ASSERT_TRUE(db_.checkAnnotationDb()); }

    // Declared before the database, which is built from its path.
    TempFolder folder_;
    AnnotationDb db_{folder_.path()};
};

TEST_F(MarkListTest, CommentedMarksInRecordOrderSeparatedByAnEmptyLine) {
    // Both kinds of quote in the title, so that it must reach SQL and come back unchanged.
    const std::string title = "l'orto di \"Nonna\".txt";
    // Added out of order, and 30 never gets a note: the list must give 10, then 50, and leave 30
    // out.
    for (std::int32_t record : {50, 10, 30})
        ASSERT_TRUE(db_.addMark(title, record));
    ASSERT_TRUE(db_.setMarkNote(title, 50, "ultimo"));
    ASSERT_TRUE(db_.setMarkNote(title, 10, "primo\r\ndue righe"));
    ASSERT_TRUE(db_.addMark("altro.txt", 20));
    ASSERT_TRUE(db_.setMarkNote("altro.txt", 20, "di un'altra registrazione"));

    EXPECT_EQ(ValueOf(ListMarkComments(db_, title)),
              "n\xC2\xB0 record=10\nprimo\ndue righe\n"
              "\n"
              "n\xC2\xB0 record=50\nultimo\n");
}

TEST_F(MarkListTest, ARowWithoutRecordNumberIsListedAndAnOldHeaderShownOnce) {
    ASSERT_TRUE(db_.addMark("a.txt", 4));
    ASSERT_TRUE(db_.setMarkNote("a.txt", 4, "n\xC2\xB0 record=4\r\nvecchio\r\n"));
    // Written with plain SQL to get a row whose record number is NULL.
    testing::ExecuteSql(testing::DatabaseIn(folder_.path()),
                        "INSERT INTO marker VALUES ('a.txt', NULL, 'senza numero')");

    // The title matches without regard to case, and the row without a number comes first. The
    // header stored in the old note is dropped and the list writes its own, so it appears once.
    EXPECT_EQ(ValueOf(ListMarkComments(db_, "A.TXT")),
              "n\xC2\xB0 record=\nsenza numero\n"
              "\n"
              "n\xC2\xB0 record=4\nvecchio\n");
}

// Event marks are listed apart, after the user's, and go without them.
TEST_F(MarkListTest, EventMarksAreListedApartAndGoWithoutTheUsersMarks) {
    ASSERT_TRUE(db_.addMark("a.txt", 4));
    ASSERT_TRUE(db_.setMarkNote("a.txt", 4, "foglia"));
    EventMarkRow fast{12, 1, "fast", 61.234, 61.6, 0.0352, 0.2, 1.5};
    EventMarkRow slow{40, 2, "slow", 200.5, 215, -0.12, 9.5, 40};
    // Given with the later event first, so the order of the list read back, 61.234 before 200.5,
    // cannot come from the order of saving.
    ASSERT_TRUE(db_.replaceEventMarks("a.txt", {slow, fast}));
    ASSERT_TRUE(db_.replaceEventMarks("b.txt", {fast}));
    const auto listed = db_.listEventMarks("A.TXT");
    ASSERT_TRUE(listed.ok());
    EXPECT_EQ(listed.value(), (std::vector<EventMarkRow>{fast, slow}));  // by onset

    // Amplitudes are shown in millivolts with one decimal, so 0.0352 gives 35.2 and -0.12 gives
    // -120.0; the onset is cut to two decimals, 61.234 to 61.23.
    EXPECT_EQ(ValueOf(ListMarkComments(db_, "a.txt")),
              "n\xC2\xB0 record=4\nfoglia\n"
              "\n\n"
              "Mark di evento:\n"
              "n\xC2\xB0 record=12: evento rapido, canale 1, 35.2 mV, inizio 61.23 s\n"
              "n\xC2\xB0 record=40: evento lento, canale 2, -120.0 mV, inizio 200.50 s\n");

    // Saving again replaces them; deleting them leaves the user's mark and
    // the other recording's events.
    ASSERT_TRUE(db_.replaceEventMarks("a.txt", {slow}));
    EXPECT_EQ(db_.listEventMarks("a.txt").value().size(), 1u);
    // An empty list is the way to delete: it replaces the recording's event marks with none.
    ASSERT_TRUE(db_.replaceEventMarks("a.txt", {}));
    EXPECT_TRUE(db_.listEventMarks("a.txt").value().empty());
    EXPECT_EQ(db_.listMarks("a.txt").value().size(), 1u);
    EXPECT_EQ(db_.listEventMarks("b.txt").value().size(), 1u);
}

TEST_F(MarkListTest, NoCommentedMarkGivesTheEmptyListText) {
    ASSERT_TRUE(db_.addMark("a.txt", 4));
    const std::string none(markcomment::kNoMarksListed);
    // Pins the wording itself, since the comparisons below use the program's own constant and
    // would follow any change to it.
    EXPECT_EQ(none, "Non sono stati inseriti dei mark su questa registrazione...");
    // A mark without a note counts as nothing to list, the same as an unknown title or an empty
    // one.
    EXPECT_EQ(ValueOf(ListMarkComments(db_, "a.txt")), none);
    EXPECT_EQ(ValueOf(ListMarkComments(db_, "nessuno.txt")), none);
    EXPECT_EQ(ValueOf(ListMarkComments(db_, "")), none);
}

}  // namespace
}  // namespace virelo
