// Where a new recording goes: the title rule and the dated name.

#include <gtest/gtest.h>

#include "recording/recording_path.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

TEST(RecordingPath, NewFilesGetTheDateWithoutLeadingZeros) {
    struct Case {
        const char* chosen;
        LocalDateTime today;
        const char* expected;
    };
    const Case cases[] = {
        {"/dati/prova.txt", {2006, 12, 25, 10, 0, 0}, "/dati/prova_25-12-2006@0.txt"},
        {"/dati/prova.txt", {2006, 3, 5, 23, 59, 59}, "/dati/prova_5-3-2006@0.txt"},
        {"/dati/misura.TXT", {2010, 10, 1, 0, 0, 0}, "/dati/misura_1-10-2010@0.txt"},
        {"/dati/città.txt", {2006, 3, 5, 0, 0, 0}, "/dati/città_5-3-2006@0.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DatedRecordingPath(c.chosen, c.today), c.expected);
        RecordingPathChoice choice = ResolveRecordingPath(c.chosen, c.today);
        EXPECT_TRUE(choice.accepted);
        EXPECT_EQ(choice.recordingPath, c.expected);
        EXPECT_EQ(choice.chosenTitle, FileTitle(c.chosen));
    }
}

TEST(RecordingPath, AnExistingFileIsReused) {
    TempFolder folder;
    const std::string chosen = folder.file("prova.txt");
    WriteBytes(chosen, {1, 2, 3});
    RecordingPathChoice choice = ResolveRecordingPath(chosen, {2006, 12, 25, 0, 0, 0});
    EXPECT_TRUE(choice.accepted);
    EXPECT_EQ(choice.recordingPath, chosen);
}

TEST(RecordingPath, TitlesOfMoreThanFortyFourCharactersAreRejected) {
    const LocalDateTime today{2006, 12, 25, 0, 0, 0};
    const std::string longFolder = "/" + std::string(80, 'd') + "/";
    struct Case {
        std::string title;
        bool accepted;
    };
    const Case cases[] = {
        {std::string(40, 'a') + ".txt", true},        // 44
        {std::string(41, 'a') + ".txt", false},       // 45
        {"è" + std::string(39, 'a') + ".txt", true},  // 44 characters, 45 bytes
    };
    for (const Case& c : cases) {
        RecordingPathChoice choice = ResolveRecordingPath(longFolder + c.title, today);
        EXPECT_EQ(choice.accepted, c.accepted) << c.title;
        if (c.accepted) {
            EXPECT_EQ(choice.message, "");
        } else {
            EXPECT_EQ(choice.message,
                      "Attenzione nome del file troppo lungo, massimo 50 caratteri consentiti");
            EXPECT_EQ(choice.recordingPath, "");
        }
    }
}

}  // namespace
}  // namespace virelo::testing
