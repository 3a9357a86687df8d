// Marks: storing, finding, commenting, deleting, listing and stepping.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::TempFolder;

// The record numbers of the rows, in order (empty ones of a list kept).
template <typename Row>
auto RecordsOf(const Result<std::vector<Row>>& marks) {
    EXPECT_TRUE(marks) << marks.message();
    std::vector<decltype(Row::record)> records;
    if (marks) {
        for (const Row& mark : marks.value()) {
            records.push_back(mark.record);
        }
    }
    return records;
}

class MarksTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(db_.checkAnnotationDb()); }

    TempFolder folder_;
    AnnotationDb db_{folder_.path()};
};

TEST_F(MarksTest, QuotesInTitlesAndCommentsAreStoredFoundUpdatedAndDeleted) {
    const std::vector<std::string> titles = {"l'albero.txt", "la \"quercia\".txt",
                                             "x'); DELETE FROM marker; --.txt", "plain.txt"};
    for (const std::string& title : titles) {
        ASSERT_TRUE(db_.addMark(title, 5));
        ASSERT_TRUE(db_.addMark(title, 9));
    }
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        const std::string comment = "dice \"sì\" all'alba; '); DROP TABLE marker; --";

        Result<std::vector<MarkRow>> fresh = db_.findMark(title, 5);
        ASSERT_TRUE(fresh) << fresh.message();
        EXPECT_THAT(fresh.value(), ElementsAre(MarkRow{title, 5, std::nullopt}));

        ASSERT_TRUE(db_.setMarkNote(title, 5, comment));
        EXPECT_THAT(testing::ValueOf(db_.findMark(title, 5)),
                    ElementsAre(MarkRow{title, 5, comment}));
        EXPECT_THAT(testing::ValueOf(db_.findMark(title, 9)),
                    ElementsAre(MarkRow{title, 9, std::nullopt}));

        ASSERT_TRUE(db_.deleteMark(title, 5));
        EXPECT_THAT(testing::ValueOf(db_.findMark(title, 5)), IsEmpty());
        EXPECT_THAT(RecordsOf(db_.listMarks(title)), ElementsAre(9));
    }
    for (const std::string& title : titles) {
        ASSERT_TRUE(db_.deleteAllMarks(title));
        EXPECT_THAT(testing::ValueOf(db_.listMarks(title)), IsEmpty());
    }
}

TEST_F(MarksTest, AnEmptyCommentIsNotANullOne) {
    ASSERT_TRUE(db_.addMark("a.txt", 1));
    ASSERT_TRUE(db_.addMark("a.txt", 2));

    ASSERT_TRUE(db_.setMarkNote("a.txt", 2, ""));

    EXPECT_THAT(testing::ValueOf(db_.listMarks("a.txt")),
                ElementsAre(MarkListRow{"a.txt", 1, std::nullopt}, MarkListRow{"a.txt", 2, ""}));
}

// Rows another program wrote without a record number: the list holds every
// row of the title (an empty number first, a text one last, as the engine
// sorts them), while a lookup or a step by number never reaches them.
TEST_F(MarksTest, ListHoldsARowWithoutRecordNumberThatNoStepReaches) {
    ASSERT_TRUE(db_.addMark("l'orto.txt", 20));
    ASSERT_TRUE(db_.addMark("l'orto.txt", 10));
    testing::ExecuteSql(testing::DatabaseIn(folder_.path()),
                        "INSERT INTO marker VALUES ('l''orto.txt', NULL, 'senza numero'), "
                        "('L''ORTO.TXT', 'x', NULL), ('altro.txt', NULL, 'di un altro');");

    EXPECT_THAT(testing::ValueOf(db_.listMarks("l'orto.txt")),
                ElementsAre(MarkListRow{"l'orto.txt", std::nullopt, "senza numero"},
                            MarkListRow{"l'orto.txt", 10, std::nullopt},
                            MarkListRow{"l'orto.txt", 20, std::nullopt},
                            MarkListRow{"L'ORTO.TXT", std::nullopt, std::nullopt}));
    EXPECT_THAT(RecordsOf(db_.nextMark("l'orto.txt", 0)), ElementsAre(10, 20));
    EXPECT_THAT(RecordsOf(db_.previousMark("l'orto.txt", 100)), ElementsAre(20, 10));
    EXPECT_THAT(RecordsOf(db_.findMark("l'orto.txt", 0)), IsEmpty());

    // Deleting all marks of the title takes those rows too.
    ASSERT_TRUE(db_.deleteAllMarks("l'orto.txt"));
    EXPECT_THAT(testing::ValueOf(db_.listMarks("l'orto.txt")), IsEmpty());
    EXPECT_THAT(RecordsOf(db_.listMarks("altro.txt")), ElementsAre(std::nullopt));
}

TEST_F(MarksTest, CommentsKeepLineBreaksAndEveryCharacter) {
    const std::string comment = "riga 1\r\nriga 2\n\ttabulata \xC2\xB0 \xE2\x82\xAC";
    ASSERT_TRUE(db_.addMark("a.txt", 1));
    ASSERT_TRUE(db_.setMarkNote("a.txt", 1, comment));

    EXPECT_EQ(testing::ValueOf(db_.findMark("a.txt", 1)).at(0).note, comment);
}

// A title and another one that its lookup must leave out, for each way a
// lookup finds its rows: an exact index key, the key's beginning (a Greek
// letter ends the usable key), or no key (the title begins with a letter the
// key does not fold). Only the last two are not ordered by the index itself.
struct TitlePair {
    const char* title;
    const char* other;
};
const TitlePair kTitlePairs[] = {
    {"a.txt", "a.txt.bak"},
    {"prova \u03A9.txt", "prova \u03A9 2.txt"},
    {"\u00DCber.txt", "\u00DCbel.txt"},
};

TEST_F(MarksTest, ListIsAscendingAndOnlyOfThatTitle) {
    for (const TitlePair& pair : kTitlePairs) {
        SCOPED_TRACE(pair.title);
        for (std::int32_t record : {50, 10, 30}) {
            ASSERT_TRUE(db_.addMark(pair.title, record));
        }
        ASSERT_TRUE(db_.addMark(pair.other, 20));

        EXPECT_THAT(RecordsOf(db_.listMarks(pair.title)), ElementsAre(10, 30, 50));
    }
}

TEST_F(MarksTest, DeleteAllMarksLeavesOtherTitles) {
    ASSERT_TRUE(db_.addMark("a.txt", 1));
    ASSERT_TRUE(db_.addMark("A.TXT", 2));
    ASSERT_TRUE(db_.addMark("b.txt", 1));

    ASSERT_TRUE(db_.deleteAllMarks("a.txt"));

    EXPECT_THAT(testing::ValueOf(db_.listMarks("a.txt")), IsEmpty());
    EXPECT_THAT(RecordsOf(db_.listMarks("b.txt")), ElementsAre(1));
}

// Marks at 10, 20 and 30 (stored out of order) and, under another title,
// marks between and around them that must never show.
TEST_F(MarksTest, PreviousAndNextMarkAtTheBoundaries) {
    for (const TitlePair& pair : kTitlePairs) {
        for (std::int32_t record : {30, 10, 20}) {
            ASSERT_TRUE(db_.addMark(pair.title, record));
        }
        for (std::int32_t record : {5, 15, 25, 35}) {
            ASSERT_TRUE(db_.addMark(pair.other, record));
        }
    }
    struct Case {
        std::int32_t screen;
        std::vector<std::int32_t> previous;  // nearest first
        std::vector<std::int32_t> next;      // nearest first
    };
    const std::vector<Case> cases = {
        {1, {}, {10, 20, 30}},           // before the first mark
        {10, {}, {20, 30}},              // on the first mark
        {15, {10}, {20, 30}},            // between marks
        {20, {10}, {30}},                // on a middle mark
        {30, {20, 10}, {}},              // on the last mark
        {31, {30, 20, 10}, {}},          // after the last mark
        {-5, {}, {10, 20, 30}},          // below any record
        {2147483647, {30, 20, 10}, {}},  // the largest record number
    };
    for (const TitlePair& pair : kTitlePairs) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(pair.title) + ", screen at record " +
                         std::to_string(c.screen));
            EXPECT_THAT(RecordsOf(db_.previousMark(pair.title, c.screen)),
                        ElementsAreArray(c.previous));
            EXPECT_THAT(RecordsOf(db_.nextMark(pair.title, c.screen)), ElementsAreArray(c.next));
        }
    }
}

TEST_F(MarksTest, RecordingsOfTheSameNameInTwoFoldersShareTheirMarks) {
    const std::string title = std::filesystem::path("/dati/serra/prova.txt").filename().string();
    const std::string sameName = std::filesystem::path("/mnt/copia/prova.txt").filename().string();
    ASSERT_TRUE(db_.addMark(title, 12));
    ASSERT_TRUE(db_.setMarkNote(title, 12, "fioritura"));
    ASSERT_TRUE(db_.addRecordingNote(title, "nota"));

    EXPECT_THAT(testing::ValueOf(db_.findMark(sameName, 12)),
                ElementsAre(MarkRow{"prova.txt", 12, "fioritura"}));
    EXPECT_EQ(testing::ValueOf(db_.findRecordingInfo(sameName)).at(0).note, "nota");
}

TEST_F(MarksTest, DuplicateRowsAreAllReturnedAndAllUpdated) {
    // No uniqueness rule: a file written by another program may hold the
    // same mark twice.
    ASSERT_TRUE(db_.addMark("a.txt", 4));
    ASSERT_TRUE(db_.addMark("a.txt", 4));

    ASSERT_TRUE(db_.setMarkNote("a.txt", 4, "x"));

    EXPECT_THAT(testing::ValueOf(db_.findMark("a.txt", 4)),
                ElementsAre(MarkRow{"a.txt", 4, "x"}, MarkRow{"a.txt", 4, "x"}));
    ASSERT_TRUE(db_.deleteMark("a.txt", 4));
    EXPECT_THAT(testing::ValueOf(db_.findMark("a.txt", 4)), IsEmpty());
}

}  // namespace
}  // namespace virelo
