// Recording notes and knob settings: the rows of `RegInfo`.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::TempFolder;

// Exercises the two kinds of write to a RegInfo row, the note and the knob positions, and reads
// whole rows back to show that neither disturbs the columns of the other. The add operations make
// a row and the set operations change one that is there, so the tests add before they set. A
// column not yet written reads as no value, which is distinct from an empty note or a knob at 0.
// The last test goes around AnnotationDb and inserts by SQL, to feed in values of unexpected kinds
// and sizes.
class RecordingInfoTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(db_.checkAnnotationDb()); }

    // Reports a failed query with its message and goes on with an empty list, so that value() is
    // not called on a failure. ASSERT could not be used, as it needs a function returning void.
    std::vector<RecordingInfoRow> Find(const std::string& title) {
        Result<std::vector<RecordingInfoRow>> rows = db_.findRecordingInfo(title);
        EXPECT_TRUE(rows) << rows.message();
        return rows ? rows.value() : std::vector<RecordingInfoRow>{};
    }

    TempFolder folder_;
    AnnotationDb db_{folder_.path()};
};

TEST_F(RecordingInfoTest, NothingStoredFindsNoRow) {
    EXPECT_THAT(Find("a.txt"), IsEmpty());
}

TEST_F(RecordingInfoTest, ANoteRowHasNullKnobsUntilTheKnobsAreSet) {
    const std::string title = "l'ulivo \"vecchio\".txt";
    const std::string note = "nota con l'apostrofo e \"virgolette\"\r\nseconda riga";

    ASSERT_TRUE(db_.addRecordingNote(title, note));
    EXPECT_THAT(Find(title), ElementsAre(RecordingInfoRow{title, note, {}, {}, {}, {}}));

    // The last knob is 0 and must read back as a stored 0, not as the null it replaces.
    ASSERT_TRUE(db_.setKnobSettings(title, {1, 2, 11, 0}));
    EXPECT_THAT(Find(title), ElementsAre(RecordingInfoRow{title, note, 1, 2, 11, 0}));

    ASSERT_TRUE(db_.setRecordingNote(title, "nuova"));
    EXPECT_THAT(Find(title), ElementsAre(RecordingInfoRow{title, "nuova", 1, 2, 11, 0}));
}

TEST_F(RecordingInfoTest, AKnobRowHasANullNoteUntilTheNoteIsSet) {
    ASSERT_TRUE(db_.addKnobSettings("a.txt", {3, 4, 5, 6}));
    EXPECT_THAT(Find("a.txt"), ElementsAre(RecordingInfoRow{"a.txt", std::nullopt, 3, 4, 5, 6}));

    ASSERT_TRUE(db_.setKnobSettings("a.txt", {7, 8, 9, 10}));
    // An empty note is stored as an empty string; the column must not go back to null.
    ASSERT_TRUE(db_.setRecordingNote("a.txt", ""));
    EXPECT_THAT(Find("a.txt"), ElementsAre(RecordingInfoRow{"a.txt", "", 7, 8, 9, 10}));
}

TEST_F(RecordingInfoTest, UpdatesTouchOnlyTheirTitle) {
    ASSERT_TRUE(db_.addRecordingNote("a.txt", "a"));
    ASSERT_TRUE(db_.addRecordingNote("b.txt", "b"));
    ASSERT_TRUE(db_.addKnobSettings("c.txt", {1, 1, 1, 1}));

    // Titles match regardless of case, so this changes the row of a.txt. The stored title keeps
    // its own spelling, as the row below shows.
    ASSERT_TRUE(db_.setRecordingNote("A.TXT", "changed"));
    ASSERT_TRUE(db_.setKnobSettings("a.txt", {2, 2, 2, 2}));

    EXPECT_THAT(Find("a.txt"), ElementsAre(RecordingInfoRow{"a.txt", "changed", 2, 2, 2, 2}));
    EXPECT_THAT(Find("b.txt"), ElementsAre(RecordingInfoRow{"b.txt", "b", {}, {}, {}, {}}));
    EXPECT_THAT(Find("c.txt"), ElementsAre(RecordingInfoRow{"c.txt", {}, 1, 1, 1, 1}));
}

TEST_F(RecordingInfoTest, ValuesAnotherProgramStoredOutOfRangeAreHeldNeverWrapped) {
    // Written as another program might: knobs far beyond 0 to 11, a text,
    // record numbers beyond 32 bits. Wrapped to 16 or 32 bits they would
    // read as unrelated numbers (99999 as -31073, 2^32 + 5 as mark 5).
    testing::ExecuteSql(testing::DatabaseIn(folder_.path()),
                        "INSERT INTO RegInfo (NomeFile, mG1, mG2, mR1, mR2) "
                        "VALUES ('k.txt', 99999.7, -5, 'abc', 7.4);"
                        "INSERT INTO marker (NomeFile, NumeroRecord) VALUES "
                        "('k.txt', 4294967301), ('k.txt', 3.6), ('k.txt', 'x'), "
                        "('k.txt', -3000000000), ('k.txt', '12');");
    // 99999.7 is held at the upper end 11 and -5 at the lower end 0, 'abc' gives no value, and 7.4
    // is rounded to 7.
    EXPECT_THAT(Find("k.txt"), ElementsAre(RecordingInfoRow{"k.txt", {}, 11, 0, {}, 7}));

    // A text that is no number ('x') is listed without a record number.
    std::vector<std::optional<std::int32_t>> records;
    for (const MarkListRow& mark : testing::ValueOf(db_.listMarks("k.txt")))
        records.push_back(mark.record);
    // In ascending order: -3000000000 held at the smallest 32-bit number, 3.6 rounded to 4, the
    // text '12' read as a number, 4294967301 held at the largest. The row without a number comes
    // last.
    EXPECT_THAT(records, ElementsAre(std::numeric_limits<std::int32_t>::min(), 4, 12,
                                     std::numeric_limits<std::int32_t>::max(), std::nullopt));
}

}  // namespace
}  // namespace virelo
