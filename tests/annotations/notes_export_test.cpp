// The text export of a recording's note and marks: its bytes (Windows-1252,
// CR LF) built from content, and from rows stored in a real database.

#include "annotations/notes_export.h"

#include <gtest/gtest.h>

#include <string>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using testing::TempFolder;

// Checks the export at two levels. Content built by hand goes straight through BuildNotesExport
// and is compared byte for byte, while rows written through AnnotationDb are first gathered by
// LoadNotesExportContent and then take the same path. The creation text is passed in as a ready
// string and must come out unchanged behind its label. Expected texts are mostly put together from
// the constants below, so that a case spells out little more than its note and marks.
const std::string kCreation = "13/12/2005 14:30:15:100:0:20";
const std::string kHead =
    "Nome del file: serra.txt\r\n"
    "Data e ora creazione file: 13/12/2005 14:30:15:100:0:20\r\n";
// The note stands between kHead and this heading. Without a note an empty line remains there,
// which makes the four lines of the first case: name, creation, empty line, heading.
const std::string kHeading = "-------------- Mark e commenti --------------\r\n";

// Keeps two kinds of nothing apart on the way in: nullopt is no note at all, an empty string is a
// note stored empty. Both must give the same bytes.
NotesExportContent Content(std::optional<std::string> note, std::vector<MarkListRow> marks) {
    return {"serra.txt", kCreation, std::move(note), std::move(marks)};
}

// For a mark the two differ: a nullopt note is written as ' senza commento ', an empty one as an
// empty line. A nullopt record leaves the place after '=' blank.
MarkListRow Mark(std::optional<std::int32_t> record, std::optional<std::string> note) {
    return {"serra.txt", record, std::move(note)};
}

TEST(NotesExportBytes, EachCaseGivesItsExactBytes) {
    struct Case {
        const char* what;
        NotesExportContent content;
        std::string bytes;
    };
    // A CR LF follows the note and each comment whatever they end with, so "prima\r\nseconda\r\n"
    // leaves a blank line before the heading. The literals ending in a degree sign are closed
    // before "C" because C is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {"neither note nor marks: four lines", Content(std::nullopt, {}),
         kHead + "\r\n" + kHeading},
        {"an empty note counts as none", Content(std::string(), {}), kHead + "\r\n" + kHeading},
        {"two marks, the earlier without a comment",
         Content("nota", {Mark(3, std::nullopt), Mark(7, "foglia mossa")}),
         kHead + "nota\r\n" + kHeading +
             "n\xB0 record=3\r\n senza commento \r\n\r\n"
             "n\xB0 record=7\r\nfoglia mossa\r\n\r\n"},
        {"a row without a record number (written by another program) has nothing after '='",
         Content(std::nullopt, {Mark(std::nullopt, "senza numero"), Mark(8, std::nullopt)}),
         kHead + "\r\n" + kHeading +
             "n\xB0 record=\r\nsenza numero\r\n\r\n"
             "n\xB0 record=8\r\n senza commento \r\n\r\n"},
        {"a comment saved empty is an empty line, not ' senza commento '",
         Content(std::nullopt, {Mark(12, std::string())}),
         kHead + "\r\n" + kHeading + "n\xB0 record=12\r\n\r\n\r\n"},
        {"line breaks inside a note and a comment are written as stored",
         Content("prima\r\nseconda\r\n", {Mark(2147483647, "su\ngiu\rfine")}),
         kHead + "prima\r\nseconda\r\n\r\n" + kHeading +
             "n\xB0 record=2147483647\r\nsu\ngiu\rfine\r\n\r\n"},
        {"accented letters, the euro and the degree sign as Windows-1252 bytes",
         Content("\xC3\xA8 pi\xC3\xB9 gi\xC3\xA0 \xE2\x82\xAC 5 \xC2\xB0"
                 "C",
                 {Mark(4, "perch\xC3\xA9")}),
         kHead + "\xE8 pi\xF9 gi\xE0 \x80 5 \xB0" + "C\r\n" + kHeading +
             "n\xB0 record=4\r\nperch\xE9\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotesExportText text = BuildNotesExport(c.content);
        EXPECT_EQ(text.bytes, c.bytes);
        // Each character used above has a byte of its own in Windows-1252; the euro, for one,
        // shrinks from three UTF-8 bytes to the single byte 0x80. The flag must therefore stay
        // down.
        EXPECT_FALSE(text.charactersReplaced);
    }
}

TEST(NotesExportBytes, ACharacterWithoutAWindows1252ByteBecomesAQuestionMarkAndIsReported) {
    // The omega takes two UTF-8 bytes and the arrow three, yet each must give one question mark:
    // replacement goes by character, not by byte. One stands in the note and the other in a
    // comment, so both texts are covered.
    NotesExportText text =
        BuildNotesExport(Content("\xCE\xA9 ohm", {Mark(5, "freccia \xE2\x86\x92 su")}));
    EXPECT_EQ(text.bytes,
              kHead + "? ohm\r\n" + kHeading + "n\xB0 record=5\r\nfreccia ? su\r\n\r\n");
    EXPECT_TRUE(text.charactersReplaced);

    // A question mark of the user's own is no replacement.
    EXPECT_FALSE(BuildNotesExport(Content("perch\xC3\xA9?", {})).charactersReplaced);
}

// The last title begins with the recording's full title and is still allowed, so a comparison by
// prefix would fail here.
TEST(NotesExportBytes, OnlyTheExactTitleOfTheRecordingIsRefused) {
    EXPECT_TRUE(ExportTitleIsRecordingTitle("serra.txt", "serra.txt"));
    EXPECT_FALSE(ExportTitleIsRecordingTitle("serra note.txt", "serra.txt"));
    EXPECT_FALSE(ExportTitleIsRecordingTitle("serra.txt.txt", "serra.txt"));
}

// Rows stored through the program's own operations, read back for the
// export and compared with the bytes the stored texts must give.
TEST(NotesExportFromDatabase, FindsTheNoteAndTheMarksOfATitleWithAnApostrophe) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    // The title holds both an apostrophe and double quotes, which SQL uses as delimiters. Storing
    // and finding it must treat them as plain characters.
    const std::string title = "l'orto di \"Nonna\".txt";
    // Added out of order; the export must list them as 5, 17, 40. Mark 17 gets no comment below,
    // so its row keeps a null one.
    for (std::int32_t record : {40, 5, 17})
        ASSERT_TRUE(db.addMark(title, record));
    ASSERT_TRUE(db.setMarkNote(title, 40, "ultima"));
    ASSERT_TRUE(db.setMarkNote(title, 5, "prima\r\nriga due"));
    ASSERT_TRUE(db.addRecordingNote(title, "nota dell'orto"));
    // Another recording's rows stay out.
    ASSERT_TRUE(db.addMark("altro.txt", 9));
    ASSERT_TRUE(db.addRecordingNote("altro.txt", "non questa"));

    auto content = testing::ValueOf(LoadNotesExportContent(db, title, kCreation));
    EXPECT_EQ(BuildNotesExport(content).bytes,
              "Nome del file: l'orto di \"Nonna\".txt\r\n"
              "Data e ora creazione file: 13/12/2005 14:30:15:100:0:20\r\n"
              "nota dell'orto\r\n" +
                  kHeading +
                  "n\xB0 record=5\r\nprima\r\nriga due\r\n\r\n"
                  "n\xB0 record=17\r\n senza commento \r\n\r\n"
                  "n\xB0 record=40\r\nultima\r\n\r\n");
}

TEST(NotesExportFromDatabase, ARowMadeByTheKnobWindowGivesNoNote) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    ASSERT_TRUE(db.addKnobSettings("serra.txt", {1, 2, 3, 4}));
    // The row exists but its note column is null, so finding a row is not enough to report a note.
    // The title is asked for in capitals although it was stored in small letters.
    auto content = testing::ValueOf(LoadNotesExportContent(db, "SERRA.TXT", kCreation));
    EXPECT_EQ(content.note, std::nullopt);
    EXPECT_TRUE(content.marks.empty());
}

}  // namespace
}  // namespace virelo
