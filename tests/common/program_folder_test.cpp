// Where the database and the colour file live: never a folder other users
// share.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/program_folder.h"
#include "tests/support/temp_folder.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Uses lstat, so a link would show its own mode and not its target's. The mask drops the file type
// and keeps the permission, sticky, setuid and setgid bits.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Working down the order, the test takes away the source that has just won, so the choice falls to
// the next. The XDG and home paths are set from the start and must lose while an earlier source
// holds.
TEST(ProgramFolder, TheVariableThenAWritableProgramFolderThenTheUsersDataFolder) {
    TempFolder folder;
    ProgramFolderSources sources;
    sources.executableFolder = "/opt/virelo/bin";
    sources.xdgDataHome = folder.file("xdg");
    sources.userHome = folder.file("casa");

    sources.programFolderVariable = "/altrove";
    EXPECT_EQ(ChooseProgramFolder(sources).value(), "/altrove");
    sources.programFolderVariable.clear();
    sources.executableFolderWritable = true;
    EXPECT_EQ(ChooseProgramFolder(sources).value(), "/opt/virelo/bin");
    // A system folder is never the data folder, even for root who may write
    // there: the package's files stay the package's.
    for (const char* system : {"/usr/bin", "/usr/local/bin", "/bin", "/sbin"}) {
        // executableFolderWritable is still true here, so the path alone must rule the folder out.
        sources.executableFolder = system;
        EXPECT_EQ(ChooseProgramFolder(sources).value(), folder.file("xdg/virelo")) << system;
    }
    sources.executableFolder = "/opt/virelo/bin";
    sources.executableFolderWritable = false;

    EXPECT_EQ(ChooseProgramFolder(sources).value(), folder.file("xdg/virelo"));
    EXPECT_EQ(ModeOf(folder.file("xdg/virelo")), 0700u) << "made for its user only";
    sources.xdgDataHome = "relativa";  // not absolute: not taken
    EXPECT_EQ(ChooseProgramFolder(sources).value(), folder.file("casa/.local/share/virelo"));
}

TEST(ProgramFolder, WithoutAFolderOfTheUsersOwnItRefusesWithAMessage) {
    ProgramFolderSources sources;
    sources.executableFolder = "/opt/virelo/bin";
    sources.xdgDataHome = "relativa";
    Result<std::string> folder = ChooseProgramFolder(sources);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.message(),
              "Impossibile trovare la cartella dei dati dell'utente (la cartella del programma "
              "/opt/virelo/bin non è scrivibile): impostare XDG_DATA_HOME o VIRELO_HOME");
}

// The three cases reuse the path data, so each removes what the one before left there. The
// ownership case comes last because GTEST_SKIP leaves the test.
TEST(ProgramFolder, AFolderOthersMayWriteIntoOrALinkIsRefused) {
    TempFolder shared;
    ProgramFolderSources sources;
    sources.executableFolder = "/opt/virelo/bin";
    sources.xdgDataHome = shared.path();
    const std::string data = shared.file("virelo");

    // The umask trims the mode create_directory gives, so the exact mode needs the chmod after it.
    fs::create_directory(data);
    ::chmod(data.c_str(), 01777);  // as /tmp/virelo would be
    // The sticky bit only keeps others from removing or renaming entries that are not theirs; they
    // can still create files, so the folder is refused.
    Result<std::string> folder = ChooseProgramFolder(sources);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.message(), "La cartella dei dati " + data +
                                    " non si può usare (altri utenti possono scriverci): impostare "
                                    "XDG_DATA_HOME o VIRELO_HOME su una cartella dell'utente");

    fs::remove(data);
    fs::create_directory(shared.file("vera"));
    // The target is a real folder, so a check that followed the link would find a folder and not
    // give this message.
    fs::create_directory_symlink(shared.file("vera"), data);
    folder = ChooseProgramFolder(sources);
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.message().find("non è una cartella"), std::string::npos) << folder.message();

    fs::remove(data);
    fs::create_directory(data);
    if (::geteuid() != 0 || ::chown(data.c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    folder = ChooseProgramFolder(sources);
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.message().find("appartiene a un altro utente"), std::string::npos)
        << folder.message();
}

// The folder VIRELO_HOME names gets the same checks as the others; a
// missing one is the caller's to tell.
TEST(ProgramFolder, TheFolderOfTheVariableMustBeTheUsersOwnToo) {
    TempFolder shared;
    ProgramFolderSources sources;
    sources.executableFolder = "/opt/virelo/bin";
    const std::string own = shared.file("mia");
    fs::create_directory(own);
    ::chmod(own.c_str(), 0700);
    sources.programFolderVariable = own;
    EXPECT_EQ(ChooseProgramFolder(sources).value(), own);
    // Unlike a link at the default virelo path, a link the variable names is accepted, and the
    // path comes back unresolved.
    fs::create_directory_symlink(own, shared.file("collegamento"));
    sources.programFolderVariable = shared.file("collegamento");
    EXPECT_EQ(ChooseProgramFolder(sources).value(), shared.file("collegamento"));
    // The test creates nothing at this path, and choosing it still succeeds with the path
    // unchanged.
    sources.programFolderVariable = shared.file("manca");
    EXPECT_EQ(ChooseProgramFolder(sources).value(), shared.file("manca"));

    // 0777 opens the folder to group and others, 01777 adds the sticky bit, and 0703 gives others
    // write and search but the group nothing, so write access for others alone is enough for a
    // refusal.
    for (mode_t mode : {0777, 01777, 0703}) {
        ::chmod(own.c_str(), mode);
        sources.programFolderVariable = own;
        Result<std::string> folder = ChooseProgramFolder(sources);
        ASSERT_FALSE(folder.ok()) << std::oct << mode;
        EXPECT_EQ(folder.message(), "La cartella dei dati " + own +
                                        " (VIRELO_HOME) non si può usare (altri utenti possono "
                                        "scriverci): impostare VIRELO_HOME su una cartella "
                                        "dell'utente");
    }
    ::chmod(own.c_str(), 0700);
    // The mode is 0700 again and programFolderVariable still names own, so only the new owner can
    // cause the refusal.
    if (::geteuid() != 0 || ::chown(own.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    Result<std::string> folder = ChooseProgramFolder(sources);
    ASSERT_FALSE(folder.ok());
    EXPECT_NE(folder.message().find("appartiene a un altro utente"), std::string::npos)
        << folder.message();
}

}  // namespace
}  // namespace virelo
