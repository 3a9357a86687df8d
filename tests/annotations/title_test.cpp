// Recording titles are the same when they differ only in the case of their
// letters, any letter (simple Unicode case folding); accents and other
// characters still tell titles apart. Every operation must agree.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

using testing::TempFolder;

struct TitleCase {
    const char* stored;
    const char* asked;
    bool same;
};

const std::vector<TitleCase> kTitleCases = {
    {"ab.txt", "AB.TXT", true},
    {"misura è.txt", "Misura È.txt", true},
    {"misura è.txt", "MISURA È.TXT", true},
    {"misura è.txt", "misura e.txt", false},  // an accent is a different letter
    {"misura è.txt", "misura é.txt", false},
    {"misura e.txt", "misura è.txt", false},
    {"Èlettrodo.txt", "èlettrodo.txt", true},   // no ASCII beginning to search by
    {"\u017Fensore.txt", "Sensore.txt", true},  // long s folds to s
    {"Sensore.txt", "\u017Fensore.txt", true},
    {"\u212Aappa.txt", "kappa.txt", true},                       // the Kelvin sign folds to k
    {"\u03A3\u0391\u03A3.txt", "\u03C3\u03B1\u03C2.txt", true},  // Greek, final sigma
    {"\U00010428.txt", "\U00010400.txt", true},  // beyond the first 65536 characters
    {"Straße.txt", "STRASSE.TXT", false},        // one character never becomes two
    {"a.txt", "a.txt ", false},
    {"", "", true},
    // Titles that are not UTF-8 (Latin-1 file names) are the same only byte
    // for byte: they never fold, nor turn into U+FFFD and meet.
    {"misura \xE8.txt", "misura \xE8.txt", true},
    {"misura \xE8.txt", "misura \xE9.txt", false},
    {"misura \xE8.txt", "MISURA \xE8.TXT", false},
    {"misura \xE8.txt", "misura \uFFFD.txt", false},
    {"misura \uFFFD.txt", "misura \xE9.txt", false},
    {"\xFF.txt", "\xFE.txt", false},
};

// Titles that look like the asked ones but are not the same, stored beside
// each case: they share beginnings, lengths or letters with them.
const std::vector<const char*> kNeighbours = {
    "misura è.txt.bak", "Misura È.tx",         "misura ê.txt",           "ssensore.txt",
    "kappa.txt2",       "Èlettrodo.doc",       "\u03A3\u0391.txt",       "a.txt  ",
    "ab.txt.1",         "Prova \u03A9 10.txt", "prova \u03C9 1.txt.bak", " ",
    "\u00B5V.txt2",     "misura \xC8.txt",     "misura \xE8.txt2",       "\xFD.txt"};

TEST(TitleComparison, EveryOperationMatchesTitlesIgnoringTheCaseOfAnyLetter) {
    for (const TitleCase& c : kTitleCases) {
        SCOPED_TRACE(std::string(c.stored) + " asked as " + c.asked);
        TempFolder folder;
        AnnotationDb db(folder.path());
        ASSERT_TRUE(db.checkAnnotationDb());
        for (const char* neighbour : kNeighbours) {
            if (std::string(neighbour) != c.stored) {
                ASSERT_TRUE(db.addMark(neighbour, 5));
                ASSERT_TRUE(db.addRecordingNote(neighbour, "neighbour"));
            }
        }
        ASSERT_TRUE(db.addMark(c.stored, 5));
        ASSERT_TRUE(db.addRecordingNote(c.stored, "mine"));
        const size_t found = c.same ? 1 : 0;

        EXPECT_EQ(testing::ValueOf(db.findMark(c.asked, 5)).size(), found);
        EXPECT_EQ(testing::ValueOf(db.listMarks(c.asked)).size(), found);
        EXPECT_EQ(testing::ValueOf(db.previousMark(c.asked, 6)).size(), found);
        EXPECT_EQ(testing::ValueOf(db.nextMark(c.asked, 4)).size(), found);
        std::vector<RecordingInfoRow> info = testing::ValueOf(db.findRecordingInfo(c.asked));
        ASSERT_EQ(info.size(), found);
        if (c.same) {
            EXPECT_EQ(info.at(0).note, "mine");
            EXPECT_EQ(testing::ValueOf(db.findMark(c.asked, 5)).at(0).title, c.stored);
        }

        ASSERT_TRUE(db.setMarkNote(c.asked, 5, "changed"));
        ASSERT_TRUE(db.deleteAllMarks(c.asked));
        EXPECT_EQ(testing::ValueOf(db.listMarks(c.stored)).size(), 1 - found);
        for (const char* neighbour : kNeighbours) {
            if (std::string(neighbour) != c.stored) {
                EXPECT_EQ(testing::ValueOf(db.findMark(neighbour, 5)).at(0).note, std::nullopt)
                    << neighbour;
            }
        }
    }
}

TEST(TitleComparison, TwoTitlesThatAreNotUtf8NeverShareANote) {
    TempFolder folder;
    AnnotationDb db(folder.path());
    ASSERT_TRUE(db.checkAnnotationDb());
    const std::string grave = "vaso \xE8.txt";  // "è" and "é" in Latin-1
    const std::string acute = "vaso \xE9.txt";
    ASSERT_TRUE(db.addRecordingNote(grave, "nota di è"));
    ASSERT_TRUE(testing::ValueOf(db.findRecordingInfo(acute)).empty());
    ASSERT_TRUE(db.addRecordingNote(acute, "nota di é"));
    ASSERT_TRUE(db.setRecordingNote(acute, "cambiata"));
    ASSERT_TRUE(db.addMark(grave, 7));
    EXPECT_EQ(testing::ValueOf(db.findRecordingInfo(grave)).at(0).note, "nota di è");
    EXPECT_EQ(testing::ValueOf(db.findRecordingInfo(acute)).at(0).note, "cambiata");
    EXPECT_TRUE(testing::ValueOf(db.listMarks(acute)).empty());
    EXPECT_EQ(testing::ValueOf(db.listMarks(grave)).size(), 1u);
}

}  // namespace
}  // namespace virelo
