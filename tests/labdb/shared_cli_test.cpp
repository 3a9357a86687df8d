// virelo-cli on the lab's server, run as a user or a script runs it: the
// commands read and write the server the user chose, db copy moves a lab's
// annotations over and back, and a password stays out of every message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "annotations/annotation_db.h"
#include "annotations/mark_book.h"
#include "tests/labdb/shared_database_test.h"
#include "tests/labdb/test_postgres_server.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Runs the program once, as a new process, with the given folder as its home. The database is not
// an argument here: tests choose it with ScopedEnv before calling.
ProgramRun Cli(const std::string& home, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {VIRELO_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, home);
}

// Every byte under a folder, files of any depth.
std::string EverythingIn(const std::string& folder) {
    // The files are joined in one string so that a single search covers them all. The stream is
    // made anew for each file because inserting an empty file sets its fail bit, which would spoil
    // the next one.
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        all += text.str();
    }
    return all;
}

// Gives each test an empty home and an empty settings folder, so the settings of whoever runs the
// tests play no part. config_ must stay declared before configHome_, which reads its path when
// built and is destroyed before it.
class SharedCliTest : public SharedDatabaseTest {
  protected:
    TempFolder home_;
    TempFolder config_;
    ScopedEnv configHome_{"XDG_CONFIG_HOME", QByteArray::fromStdString(config_.path())};
};

TEST_F(SharedCliTest, CommandsUseTheServerTheUserChose) {
    ScopedEnv shared("VIRELO_DATABASE", QByteArray::fromStdString(database_));
    ASSERT_EQ(Cli(home_.path(), {"mark", "add", "Serra.txt", "12", "foglia gialla"}).status, 0);
    ASSERT_EQ(Cli(home_.path(), {"note", "set", "serra.txt", "pianta 3"}).status, 0);
    // The title was written as Serra.txt and serra.txt and is asked for as SERRA.txt: the three
    // must be one recording. Each line of output is the record, a tab and the note.
    const ProgramRun marks = Cli(home_.path(), {"marks", "SERRA.txt"});
    EXPECT_EQ(marks.status, 0) << marks.err;
    EXPECT_EQ(marks.out, "12\tfoglia gialla\n");
    EXPECT_THAT(Cli(home_.path(), {"info-db", "serra.txt"}).out, HasSubstr("note: pianta 3"));
    // Nothing went to a local file.
    EXPECT_FALSE(std::filesystem::exists(home_ / AnnotationDb::kFileName));
}

TEST_F(SharedCliTest, DbCopyMovesALabOverAndBackTwiceWithoutDuplicates) {
    {
        // The block closes the local database before the program opens the same one from another
        // process.
        AnnotationDb local(home_.path());
        ASSERT_TRUE(local.checkAnnotationDb().ok());
        MarkBook book(local);
        ASSERT_TRUE(book.place("serra.txt", 4).ok());
        ASSERT_TRUE(book.place("serra.txt", 8).ok());
        ASSERT_TRUE(local.setMarkNote("serra.txt", 8, "nota").ok());
    }
    TempFolder back;
    for (int round = 0; round < 2; ++round) {
        const ProgramRun there = Cli(home_.path(), {"db", "copy", home_.path(), database_});
        ASSERT_EQ(there.status, 0) << there.err;
        const ProgramRun home = Cli(home_.path(), {"db", "copy", database_, back / "virelo.db"});
        ASSERT_EQ(home.status, 0) << home.err;
        // The second round finds both marks on the server already and must add none.
        EXPECT_THAT(there.out, HasSubstr(round == 0 ? "2 mark aggiunti" : "0 mark aggiunti"));
    }
    // db copy is given both ends as arguments; marks is not, and needs the variable to read the
    // server. Mark 4 has no note, so its line ends after the tab.
    ScopedEnv shared("VIRELO_DATABASE", QByteArray::fromStdString(database_));
    EXPECT_EQ(Cli(home_.path(), {"marks", "serra.txt"}).out, "4\t\n8\tnota\n");
    // A source folder that does not exist ends with status 2.
    EXPECT_EQ(Cli(back.path(), {"db", "copy", back.path() + "/nessuna", database_}).status, 2);
}

TEST_F(SharedCliTest, APasswordNeverAppearsInAMessageOrASettingsFile) {
    const std::string password = TestPostgresServer::kAnnaPassword;
    // The password file has a folder of its own, outside the two searched at the end; in either of
    // those it would be found and fail the test.
    TempFolder secrets;
    const std::string passwords = secrets / "pgpass";
    ScopedEnv passwordFile("PGPASSFILE", QByteArray::fromStdString(passwords));
    {
        // From libpq's password file it works.
        std::ofstream(passwords) << "*:*:*:anna:" << password << "\n";
        ::chmod(passwords.c_str(), 0600);
        ScopedEnv shared("VIRELO_DATABASE", QByteArray::fromStdString(as("anna")));
        const ProgramRun added = Cli(home_.path(), {"mark", "add", "serra.txt", "3"});
        EXPECT_EQ(added.status, 0) << added.err;
        EXPECT_THAT(added.out + added.err, Not(HasSubstr(password)));
    }
    {
        // A wrong one is refused by the server, and not repeated.
        std::ofstream(passwords, std::ios::trunc) << "*:*:*:anna:sbagliata-" << password << "\n";
        // The wrong password contains the right one, so the search for the right one below finds a
        // leak of either. Rewriting the file keeps the 0600 mode set above, without which libpq
        // ignores it.
        ScopedEnv shared("VIRELO_DATABASE", QByteArray::fromStdString(as("anna")));
        const ProgramRun refused = Cli(home_.path(), {"marks", "serra.txt"});
        EXPECT_NE(refused.status, 0);
        EXPECT_THAT(refused.err, HasSubstr("il database delle annotazioni"));
        EXPECT_THAT(refused.out + refused.err, Not(HasSubstr(password)));
    }
    {
        // Written into the connection, it is refused before anything is sent.
        ScopedEnv shared("VIRELO_DATABASE",
                         QByteArray::fromStdString(as("anna") + " password=" + password));
        const ProgramRun refused = Cli(home_.path(), {"mark", "add", "serra.txt", "4"});
        EXPECT_NE(refused.status, 0);
        // The refusal must point to the password file, which tells it apart from a login the
        // server turned down.
        EXPECT_THAT(refused.err, HasSubstr("~/.pgpass"));
        EXPECT_THAT(refused.out + refused.err, Not(HasSubstr(password)));
    }
    // Looks at what all three commands left on disk, after the last of them has ended.
    EXPECT_THAT(EverythingIn(config_.path()) + EverythingIn(home_.path()),
                Not(HasSubstr(password)));
}

using SharedCliOutage = OwnServerTest;

TEST_F(SharedCliOutage, AMarkAddedWhileTheServerIsAwayWaitsAndIsSentByTheNextCommand) {
    // All commands share this home. Each is a new process, so a mark made during the outage can
    // only reach the next one through the disk.
    TempFolder home;
    ScopedEnv shared("VIRELO_DATABASE", QByteArray::fromStdString(database_));
    ASSERT_EQ(Cli(home.path(), {"mark", "add", "serra.txt", "1"}).status, 0);
    ASSERT_TRUE(server_->stop());

    const ProgramRun kept = Cli(home.path(), {"mark", "add", "serra.txt", "2"});
    // A kept change counts as success, with the notice on the error stream; a read has nothing to
    // fall back on and must fail.
    EXPECT_EQ(kept.status, 0) << kept.err;
    EXPECT_THAT(kept.err, HasSubstr("1 annotazione in attesa del server"));
    const ProgramRun read = Cli(home.path(), {"marks", "serra.txt"});
    EXPECT_NE(read.status, 0);
    EXPECT_THAT(read.err, HasSubstr("non risponde"));

    ASSERT_TRUE(server_->restart());
    // Only a read is asked for, yet mark 2 must be in the list: the command sends what waits
    // before it reads.
    const ProgramRun after = Cli(home.path(), {"marks", "serra.txt"});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.out, "1\t\n2\t\n");
}

}  // namespace
}  // namespace virelo::testing
