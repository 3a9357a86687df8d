// The note and the knob positions of a recording, stored in one RegInfo row
// that either window may have made first.

#include "annotations/recording_notes.h"

#include <gtest/gtest.h>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using testing::RowCount;
using testing::TempFolder;
using testing::ValueOf;

// Tests the functions that spare their callers the choice between adding a row and updating one: a
// save is called the same way the first time and later, and a title must end up with a single row.
// The load functions give no value for a title without a row, while a row whose knobs are null
// gives zeros. The final test needs no database and settles which notes count as blank and how
// line breaks are converted.
class RecordingNotesTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(db_.checkAnnotationDb()); }
    std::vector<RecordingInfoRow> rows(const std::string& title) {
        return ValueOf(db_.findRecordingInfo(title));
    }

    TempFolder folder_;
    AnnotationDb db_{folder_.path()};
};

TEST_F(RecordingNotesTest, ANoteMakesOneRowWithoutKnobsAndIsThenUpdated) {
    ASSERT_TRUE(SaveRecordingNote(db_, "l'orto.txt", "prima"));
    EXPECT_EQ(rows("l'orto.txt"),
              (std::vector<RecordingInfoRow>{{"l'orto.txt", "prima", {}, {}, {}, {}}}));
    // The row exists with null knobs, so the result is four zeros. A title without a row gives
    // nullopt instead, as a later test shows.
    EXPECT_EQ(ValueOf(LoadKnobSettings(db_, "l'orto.txt")), (KnobSettings{0, 0, 0, 0}));

    // The same title in capitals must reach the existing row; a lookup that minded case would add
    // a second one and the count below would be 2.
    ASSERT_TRUE(SaveRecordingNote(db_, "L'ORTO.TXT", "seconda"));
    EXPECT_EQ(RowCount(testing::DatabaseIn(folder_.path()), "RegInfo"), 1);
    EXPECT_EQ(ValueOf(LoadRecordingNote(db_, "l'orto.txt")), "seconda");
}

TEST_F(RecordingNotesTest, KnobsAndNoteShareTheRowWhicheverCameFirst) {
    ASSERT_TRUE(SaveRecordingNote(db_, "nota prima.txt", "resta"));
    ASSERT_TRUE(SaveKnobSettings(db_, "nota prima.txt", {1, 7, 0, 11}));
    EXPECT_EQ(rows("nota prima.txt"),
              (std::vector<RecordingInfoRow>{{"nota prima.txt", "resta", 1, 7, 0, 11}}));

    ASSERT_TRUE(SaveKnobSettings(db_, "manopole prima.txt", {2, 3, 4, 5}));
    EXPECT_EQ(ValueOf(LoadRecordingNote(db_, "manopole prima.txt")), std::nullopt);
    // Saves the knobs once more while the note is still null, so the update is tried on a row that
    // only knobs have filled.
    ASSERT_TRUE(SaveKnobSettings(db_, "manopole prima.txt", {5, 4, 3, 2}));
    ASSERT_TRUE(SaveRecordingNote(db_, "manopole prima.txt", "dopo"));
    EXPECT_EQ(rows("manopole prima.txt"),
              (std::vector<RecordingInfoRow>{{"manopole prima.txt", "dopo", 5, 4, 3, 2}}));
    // Five saves over two titles leave two rows.
    EXPECT_EQ(RowCount(testing::DatabaseIn(folder_.path()), "RegInfo"), 2);
}

TEST_F(RecordingNotesTest, NothingStoredAndEmptyColumnsReadAsNothingAndZero) {
    EXPECT_EQ(ValueOf(LoadKnobSettings(db_, "nessuna.txt")), std::nullopt);
    EXPECT_EQ(ValueOf(LoadRecordingNote(db_, "nessuna.txt")), std::nullopt);
    // Nulls are replaced one knob at a time, so a row filled in part keeps its known positions: 3
    // and 9 stay, the other two become 0.
    EXPECT_EQ(KnobsOfRow({"x.txt", std::nullopt, 3, std::nullopt, 9, std::nullopt}),
              (KnobSettings{3, 0, 9, 0}));
}

TEST(RecordingNoteText, BlankNotesAndLineBreaks) {
    // Blank means empty or made up of spaces, tabs and line breaks. One other character is enough
    // to make a note, even between breaks.
    for (const char* blank : {"", " ", "  \t ", "\r\n", " \n \r\n\t"})
        EXPECT_TRUE(IsBlankNote(blank)) << '"' << blank << '"';
    for (const char* text : {"a", " .", "\r\nx\r\n"})
        EXPECT_FALSE(IsBlankNote(text)) << '"' << text << '"';

    struct Case {
        const char* text;
        const char* crlf;
        const char* lf;
    };
    // CR LF is one break, and so is a CR or an LF alone. In "a\n\rb" the two stand the other way
    // round and form no pair, which makes two breaks. Text already in CR LF form must pass through
    // WithCrLfBreaks unchanged rather than gain another CR.
    const Case cases[] = {
        {"", "", ""},
        {"riga", "riga", "riga"},
        {"a\nb", "a\r\nb", "a\nb"},
        {"a\r\nb\r\n", "a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\r\nb", "a\nb"},
        {"\n\n", "\r\n\r\n", "\n\n"},
        {"a\r\n\r\nb", "a\r\n\r\nb", "a\n\nb"},
        {"a\n\rb", "a\r\n\r\nb", "a\n\nb"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithCrLfBreaks(c.text), c.crlf) << c.text;
        EXPECT_EQ(WithLfBreaks(c.text), c.lf) << c.text;
    }
}

}  // namespace
}  // namespace virelo
