// Folders where the file cannot be made, files that are not databases,
// files locked by another program: a message naming the file, no crash,
// and nothing stored lost or overwritten.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "annotations/annotation_db.h"
#include "tests/annotations/annotation_test_support.h"

namespace virelo {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using testing::DatabaseIn;
using ::testing::HasSubstr;
using testing::TempFolder;

// Every kind of operation fails with the same kind of message and leaves the
// object ready for the next try.
void ExpectEveryOperationFails(AnnotationDb& db, const ::testing::Matcher<std::string>& message) {
    EXPECT_THAT(db.checkAnnotationDb().message(), message);
    EXPECT_FALSE(db.isOpen());
    EXPECT_THAT(db.openAnnotationDb().message(), message);
    EXPECT_THAT(db.addMark("a.txt", 1).message(), message);
    EXPECT_THAT(db.listMarks("a.txt").message(), message);
    EXPECT_THAT(db.setKnobSettings("a.txt", {1, 2, 3, 4}).message(), message);
    EXPECT_FALSE(db.isOpen());
}

TEST(AnnotationFailures, AFolderWhereTheFileCannotBeCreatedGivesAMessage) {
    TempFolder scratch;
    testing::WriteText(scratch / "a-file", "not a folder");
    fs::create_directory(scratch / "with-a-folder");
    fs::create_directory(scratch / "with-a-folder/virelo.db");
    struct Case {
        std::string folder;
        std::string why;
    };
    const std::vector<Case> cases = {
        {scratch / "missing", "non esiste"},
        {scratch / "missing/deeper", "non esiste"},
        {scratch / "a-file", "non è una cartella"},
        {scratch / "with-a-folder", "esiste una cartella"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        AnnotationDb db(c.folder);

        ExpectEveryOperationFails(db, AllOf(HasSubstr("database delle annotazioni"),
                                            HasSubstr(db.filePath()), HasSubstr(c.why)));
    }
    EXPECT_EQ(testing::ReadText(scratch / "a-file"), "not a folder");
}

// A database file another user could have planted or could change is never
// opened: its marks could be forged. A new one is its user's only.
TEST(AnnotationFailures, ADatabaseNotTheUsersOwnIsLeftAlone) {
    TempFolder folder;
    const std::string file = folder / "virelo.db";
    {
        AnnotationDb db(folder.path());
        ASSERT_TRUE(db.addMark("a.txt", 3));
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "a new database is readable by its user only";

    ::chmod(file.c_str(), 0666);
    {
        AnnotationDb db(folder.path());
        ExpectEveryOperationFails(
            db,
            AllOf(HasSubstr(file), HasSubstr("non si può usare (altri utenti possono scriverci)")));
    }
    ::chmod(file.c_str(), 0600);
    fs::rename(file, folder / "vero.db");
    fs::create_symlink(folder / "vero.db", file);
    {
        AnnotationDb db(folder.path());
        ExpectEveryOperationFails(db, HasSubstr("non si può usare (non è un file)"));
    }
    fs::remove(file);
    fs::create_symlink(folder / "nessuno.db", file);  // pointing nowhere: nothing made there
    {
        AnnotationDb db(folder.path());
        ExpectEveryOperationFails(db, HasSubstr("non è un file"));
    }
    EXPECT_FALSE(fs::exists(folder / "nessuno.db"));
    fs::remove(file);
    fs::rename(folder / "vero.db", file);

    if (::geteuid() != 0 || ::chown(file.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    AnnotationDb db(folder.path());
    ExpectEveryOperationFails(db, HasSubstr("non si può usare (appartiene a un altro utente)"));
}

TEST(AnnotationFailures, AReadOnlyFolderGivesAMessageAndKeepsAnExistingFileReadable) {
    TempFolder scratch;
    if (testing::PermissionsAreIgnored(scratch.path())) {
        GTEST_SKIP() << "this process writes into read-only folders (it runs as root), so folder "
                        "permissions cannot make creation fail; the other failure tests cover it";
    }
    const std::string empty = scratch / "empty";
    const std::string filled = scratch / "filled";
    fs::create_directory(empty);
    fs::create_directory(filled);
    {
        AnnotationDb db(filled);
        ASSERT_TRUE(db.checkAnnotationDb());
        ASSERT_TRUE(db.addMark("a.txt", 3));
    }
    fs::permissions(empty, fs::perms::owner_read | fs::perms::owner_exec);
    fs::permissions(filled, fs::perms::owner_read | fs::perms::owner_exec);

    AnnotationDb nothingYet(empty);
    ExpectEveryOperationFails(
        nothingYet, AllOf(HasSubstr(nothingYet.filePath()), HasSubstr("non è permesso scrivere")));
    EXPECT_FALSE(fs::exists(DatabaseIn(empty)));

    // The file itself is writable, but its journal cannot be made beside it.
    AnnotationDb existing(filled);
    ASSERT_TRUE(existing.checkAnnotationDb());
    EXPECT_EQ(testing::ValueOf(existing.listMarks("a.txt")).size(), 1u);
    EXPECT_THAT(existing.addMark("a.txt", 4).message(), HasSubstr(existing.filePath()));
    EXPECT_EQ(testing::ValueOf(existing.listMarks("a.txt")).size(), 1u);
}

TEST(AnnotationFailures, AFileThatIsNotADatabaseKeepsItsBytes) {
    std::string sqliteHeaderThenGarbage("SQLite format 3\0", 16);
    sqliteHeaderThenGarbage += std::string(4080, '\x5A');
    std::string binary;
    for (int i = 0; i < 3000; ++i) {
        binary += static_cast<char>(i * 7 % 256);
    }
    const std::vector<std::string> contents = {
        "Questa è una lista della spesa, non un database.\r\n", sqliteHeaderThenGarbage, binary};
    for (const std::string& content : contents) {
        SCOPED_TRACE(content.substr(0, 20));
        TempFolder folder;
        const std::string path = DatabaseIn(folder.path());
        testing::WriteText(path, content);
        AnnotationDb db(folder.path());

        ExpectEveryOperationFails(db, AllOf(HasSubstr(path), HasSubstr("è stato lasciato com'è")));

        EXPECT_EQ(testing::ReadText(path), content);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  1);  // no journal or other file left beside it
    }
}

// Another connection that holds the file's exclusive lock, as another
// program writing to it would.
class LockHolder {
  public:
    explicit LockHolder(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        sqlite3_exec(db_, "BEGIN EXCLUSIVE; INSERT INTO marker VALUES ('other.txt', 1, NULL)",
                     nullptr, nullptr, nullptr);
    }
    ~LockHolder() {
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

TEST(AnnotationFailures, ALockedFileGivesAMessageAndKeepsItsRows) {
    TempFolder folder;
    AnnotationDb db(folder.path(), std::chrono::milliseconds(50));
    ASSERT_TRUE(db.checkAnnotationDb());
    ASSERT_TRUE(db.addMark("a.txt", 10));
    {
        LockHolder other(db.filePath());
        const auto locked = AllOf(HasSubstr(db.filePath()), HasSubstr("bloccato"));

        EXPECT_THAT(db.addMark("a.txt", 20).message(), locked);
        EXPECT_THAT(db.listMarks("a.txt").message(), locked);
        AnnotationDb starting(folder.path(), std::chrono::milliseconds(50));
        EXPECT_THAT(starting.checkAnnotationDb().message(), locked);
    }
    ASSERT_TRUE(db.addMark("a.txt", 30));
    Result<std::vector<MarkListRow>> marks = db.listMarks("a.txt");
    ASSERT_TRUE(marks) << marks.message();
    ASSERT_EQ(marks.value().size(), 2u);
    EXPECT_EQ(marks.value().at(0).record, 10);
    EXPECT_EQ(marks.value()[1].record, 30);
    EXPECT_EQ(testing::ValueOf(db.listMarks("other.txt")).size(), 1u);
}

// A program that only reads (virelo-cli marks, info-db, the exports) is not
// held up by another that is writing: it has nothing to write, not even an
// index the file already has.
TEST(AnnotationFailures, AReaderDoesNotWaitBehindAWriter) {
    TempFolder folder;
    {
        AnnotationDb db(folder.path());
        ASSERT_TRUE(db.addMark("a.txt", 10));
    }
    // A file without the index (as an earlier program left it).
    testing::ExecuteSql(folder / "virelo.db", "DROP INDEX marker_title_record_note");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "virelo.db").c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; INSERT INTO marker VALUES ('b.txt', 2, NULL)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    AnnotationDb reader(folder.path(), std::chrono::minutes(1));
    auto read = std::async(std::launch::async, [&] {
        return reader.checkAnnotationDb().ok() && reader.listMarks("a.txt").ok();
    });
    // Far beyond any reading time: waiting for the writer is the fault.
    const bool inTime = read.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_TRUE(inTime) << "the reader waited for the writer";
    EXPECT_TRUE(read.get());
}

TEST(AnnotationFailures, AShortLockByAnotherProgramIsWaitedFor) {
    TempFolder folder;
    AnnotationDb db(folder.path());  // the program's own waiting time
    ASSERT_TRUE(db.checkAnnotationDb());
    std::promise<void> locked;
    std::thread other([&] {
        LockHolder holder(db.filePath());
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    locked.get_future().wait();

    Status added = db.addMark("a.txt", 1);

    other.join();
    ASSERT_TRUE(added) << added.message();
    EXPECT_EQ(testing::ValueOf(db.listMarks("a.txt")).size(), 1u);
}

}  // namespace
}  // namespace virelo
