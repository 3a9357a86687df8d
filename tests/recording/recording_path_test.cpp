// Where a new recording goes: the title rule and the dated name.

#include <gtest/gtest.h>

#include <filesystem>

#include "recording/recording_path.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

// Checks how the path a user picks becomes the path that is recorded to. A free name gets the
// day's date and the first free number and must not replace anything; an existing regular file is
// taken as it stands and may be replaced; other kinds of file and titles of the wrong length are
// refused with a message and an empty path. Resolving looks at the disk but creates nothing, so
// tests that need a taken name put the files there themselves.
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
        EXPECT_EQ(DatedRecordingPath(c.chosen, c.today).value(), c.expected);
        RecordingPathChoice choice = ResolveRecordingPath(c.chosen, c.today);
        EXPECT_TRUE(choice.accepted);
        EXPECT_EQ(choice.recordingPath, c.expected);
        EXPECT_EQ(choice.chosenTitle, FileTitle(c.chosen));
        EXPECT_EQ(choice.replace, ReplacePolicy::KeepExisting);
    }
}

TEST(RecordingPath, ADatedNameNeverReplacesAnEarlierRecordingOfTheDay) {
    TempFolder folder;
    const LocalDateTime today{2026, 12, 15, 9, 0, 0};
    const std::string chosen = folder.file("prova.txt");
    // The chosen file itself is not created, so each call takes the dated route. Only what lies in
    // the folder between two calls changes the answer.
    auto next = [&] {
        RecordingPathChoice choice = ResolveRecordingPath(chosen, today);
        EXPECT_TRUE(choice.accepted) << choice.message;
        EXPECT_EQ(choice.replace, ReplacePolicy::KeepExisting);
        return FileTitle(choice.recordingPath);
    };
    EXPECT_EQ(next(), "prova_15-12-2026@0.txt");
    WriteBytes(folder.file("prova_15-12-2026@0.txt"), {1});
    EXPECT_EQ(next(), "prova_15-12-2026@1.txt");
    // Any of a recording's four WAV files holds its number too, and so does
    // a link, even one that leads nowhere.
    WriteBytes(folder.file("prova_15-12-2026@1_Marea_ch4.wav"), {1});
    std::filesystem::create_symlink(folder.file("altrove"), folder.file("prova_15-12-2026@2.txt"));
    // Number 0 is held by a recording, 1 by a WAV file and 2 by the dangling link, which leaves 3.
    EXPECT_EQ(next(), "prova_15-12-2026@3.txt");
    EXPECT_EQ(folder.names().size(), 3u) << "resolving a name creates nothing";
}

TEST(RecordingPath, AChosenFileThatExistsIsReplacedOnlyWhenItIsARegularFile) {
    TempFolder folder;
    const LocalDateTime today{2006, 12, 25, 0, 0, 0};
    // The path exists in each case, so it is neither dated nor replaced. Replacing is meant for
    // regular files, and the refusal comes before anything is opened for writing.
    for (const SpecialFile& special : MakeSpecialFiles(folder)) {
        RecordingPathChoice choice = ResolveRecordingPath(special.path, today);
        EXPECT_FALSE(choice.accepted) << special.what;
        EXPECT_NE(choice.message.find("non è un file normale"), std::string::npos)
            << choice.message;
    }
}

TEST(RecordingPath, TheExtensionIsTakenFromTheFileNameOnly) {
    const LocalDateTime today{2006, 3, 5, 0, 0, 0};
    // The last four characters count as the extension, dot or not, and one more has to remain.
    // "ab" is shorter than that, and cutting the whole path would eat into the folder name. "abcd"
    // and ".txt" leave nothing. The last title has four characters but five bytes, so counting
    // bytes would let it pass.
    for (const char* chosen : {"/dati/n_name_short/ab", "/dati/abcd", "/dati/.txt", "/dati/è.tx"}) {
        RecordingPathChoice choice = ResolveRecordingPath(chosen, today);
        EXPECT_FALSE(choice.accepted) << chosen;
        EXPECT_EQ(choice.message, "Attenzione nome del file troppo corto: \"" + FileTitle(chosen) +
                                      "\" deve avere almeno un carattere prima dell'estensione "
                                      "(per esempio prova.txt)");
        EXPECT_EQ(choice.recordingPath, "");
    }
    // Five characters are the shortest title allowed.
    EXPECT_EQ(DatedRecordingPath("/dati/a.txt", today).value(), "/dati/a_5-3-2006@0.txt");
    // The dot in the folder name plays no part: "bcde" is dropped as the extension and "a"
    // remains.
    EXPECT_EQ(PathLessExtension("/dati.old/abcde").value(), "/dati.old/a");
}

TEST(RecordingPath, AnExistingFileIsReused) {
    TempFolder folder;
    const std::string chosen = folder.file("prova.txt");
    WriteBytes(chosen, {1, 2, 3});
    RecordingPathChoice choice = ResolveRecordingPath(chosen, {2006, 12, 25, 0, 0, 0});
    EXPECT_TRUE(choice.accepted);
    // No date and no number are added: the user named this very file, and the policy returned with
    // it is the one that permits replacing.
    EXPECT_EQ(choice.recordingPath, chosen);
    EXPECT_EQ(choice.replace, ReplacePolicy::ReplaceExisting);
}

TEST(RecordingPath, TitlesOfMoreThanFortyFiveCharactersAreRejected) {
    const LocalDateTime today{2006, 12, 25, 0, 0, 0};
    // 82 characters of folder, well over the limit, show that the title alone is measured.
    const std::string longFolder = "/" + std::string(80, 'd') + "/";
    struct Case {
        std::string title;
        bool accepted;
    };
    // The limit includes the extension but not what is added later. The first title, at 45, gets
    // "_25-12-2006@0" and ends up 58 characters long, yet is accepted.
    const Case cases[] = {
        {std::string(41, 'a').append(".txt"), true},          // 45
        {std::string(42, 'a').append(".txt"), false},         // 46
        {("è" + std::string(40, 'a')).append(".txt"), true},  // 45 characters, 46 bytes
    };
    for (const Case& c : cases) {
        RecordingPathChoice choice = ResolveRecordingPath(longFolder + c.title, today);
        EXPECT_EQ(choice.accepted, c.accepted) << c.title;
        if (c.accepted) {
            EXPECT_EQ(choice.message, "");
        } else {
            EXPECT_EQ(choice.message,
                      "Attenzione nome del file troppo lungo, massimo 45 caratteri consentiti");
            EXPECT_EQ(choice.recordingPath, "");
        }
    }
}

}  // namespace
}  // namespace virelo::testing
