// The annotations a lab shares on the tests' own PostgreSQL server: several
// people at once, others' changes heard, the server gone and back, copies
// between stores, passwords kept out of sight.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "annotations/annotation_db.h"
#include "annotations/mark_book.h"
#include "annotations/mark_comment.h"
#include "annotations/recording_notes.h"
#include "annotations/title_comparison.h"
#include "labdb/change_listener.h"
#include "labdb/database_choice.h"
#include "labdb/postgres_annotation_store.h"
#include "labdb/queued_annotation_store.h"
#include "labdb/store_copy.h"
#include "tests/labdb/shared_database_test.h"
#include "tests/labdb/test_postgres_server.h"
#include "tests/support/file_helpers.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Unwraps a result inside an expression. A failure is recorded with its message and a default
// value returned, so the test goes on; T must therefore have a default constructor.
template <typename T>
T ValueOf(const Result<T>& result) {
    EXPECT_TRUE(result.ok()) << result.message();
    return result.ok() ? result.value() : T{};
}

using SharedStoreTest = SharedDatabaseTest;

TEST_F(SharedStoreTest, PeopleMarkingTheSameRecordsAtOnceMakeOneMarkEach) {
    constexpr int kPeople = 4;
    constexpr int kRecords = 60;
    std::vector<std::thread> people;
    // The threads only count failures, and the check is made once they have joined. person is
    // captured by value because the loop changes it while threads are starting.
    std::atomic<int> failures = 0;
    for (int person = 0; person < kPeople; ++person) {
        people.emplace_back([&, person] {
            // A store for each thread, so the four meet in the database and not in a shared
            // object. Odd numbers come as bruno and spell the title with a capital, so both roles
            // and spellings compete.
            PostgresAnnotationStore store(person % 2 ? as("bruno") : database_, "");
            MarkBook book(store);
            for (int record = 1; record <= kRecords; ++record)
                failures += book.place(person % 2 ? "Prova.txt" : "prova.txt", record).ok() ? 0 : 1;
        });
    }
    for (std::thread& person : people)
        person.join();
    EXPECT_EQ(failures, 0);
    PostgresAnnotationStore store(database_, "");
    const auto marks = ValueOf(store.listMarks("PROVA.TXT"));
    // 4 people times 60 records is 240 attempts, each of which must succeed, and they leave 60
    // marks. The loop after it also needs them in record order, the first at index 0.
    ASSERT_EQ(marks.size(), static_cast<std::size_t>(kRecords));
    for (int record = 1; record <= kRecords; ++record)
        EXPECT_EQ(marks[static_cast<std::size_t>(record - 1)].record, record);
}

TEST_F(SharedStoreTest, AStaleCommentSaveNamesWhoChangedItAndWhen) {
    // Built before PGPASSFILE is set, so the test leans on the store connecting when first used
    // and not in its constructor.
    PostgresAnnotationStore mine(as("anna"), "");
    PostgresAnnotationStore theirs(as("bruno"), "");
    // anna needs her password: give it as a user would, in a password file.
    TempFolder folder;
    const std::string passwords = folder / "pgpass";
    std::ofstream(passwords) << "*:*:*:anna:" << TestPostgresServer::kAnnaPassword << "\n";
    ::chmod(passwords.c_str(), 0600);
    ScopedEnv passwordFile("PGPASSFILE", QByteArray::fromStdString(passwords));

    ASSERT_TRUE(mine.checkAnnotationDb().ok());
    ASSERT_TRUE(MarkBook(mine).place("prova.txt", 7).ok());
    // Keeps the comment as anna saw it. bruno saves next, so the text she holds is out of date
    // when she tries to save.
    const LoadedComment loaded = ValueOf(LoadMarkComment(mine, "prova.txt", 7));
    ASSERT_EQ(ValueOf(SaveMarkComment(theirs, "prova.txt", 7, "di Bruno")), SaveOutcome::Saved);

    NoteConflict conflict;
    // The save compares loaded.stored with what the database holds now. They differ, so it reports
    // the conflict and who caused it, and bruno's text stays, as the last line confirms.
    EXPECT_EQ(
        ValueOf(SaveMarkCommentOver(mine, "prova.txt", 7, "di Anna", loaded.stored, conflict)),
        SaveOutcome::ChangedByOther);
    EXPECT_EQ(conflict.changedBy, "bruno");
    // The time is five characters, like 14:05, and goes as it is into the question put to the
    // user.
    ASSERT_EQ(conflict.changedAt.size(), 5u);
    EXPECT_THAT(ChangedByOtherQuestion(conflict),
                HasSubstr("modificato da un altro utente alle " + conflict.changedAt));
    EXPECT_EQ(ValueOf(mine.findMark("prova.txt", 7)).at(0).note, "di Bruno");
}

TEST_F(SharedStoreTest, TablesOfANewerProgramAreLeftAloneWithAMessage) {
    PostgresAnnotationStore store(database_, "");
    ASSERT_TRUE(MarkBook(store).place("serra.txt", 1).ok());
    // A plain connection beside the store, to set the version directly to one this program does
    // not know.
    PgConnection admin(database_, "", 5);
    admin.execute("UPDATE virelo_versione SET versione = 99");

    // A new store meets the changed version from the start, as a program just opened would.
    PostgresAnnotationStore older(database_, "");
    const Status checked = older.checkAnnotationDb();
    ASSERT_FALSE(checked.ok());
    EXPECT_THAT(checked.message(), HasSubstr("versione più recente"));
    EXPECT_FALSE(older.listMarks("serra.txt").ok());
    // The mark made before must still be there: refusing the tables must not empty or rebuild
    // them.
    EXPECT_EQ(admin.run("SELECT count(*) AS n FROM marker").integer(0, "n"), 1);
}

TEST_F(SharedStoreTest, AChangeReachesAnotherConnectionWithinASecond) {
    PostgresAnnotationStore store(database_, "");
    ASSERT_TRUE(store.checkAnnotationDb().ok());
    AnnotationChangeListener listener(as("bruno"), "");
    // Listening comes before the changes, because PostgreSQL delivers a notification only to
    // sessions already listening when it is sent.
    ASSERT_TRUE(listener.listen().ok());

    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(MarkBook(store).place("Misura È.txt", 3).ok());
    ASSERT_TRUE(SaveRecordingNote(store, "altra.txt", "nota").ok());
    std::vector<std::string> heard;
    // The two titles may come together or in separate wake-ups, so the loop goes on until both are
    // heard. After 5 seconds it gives up and the comparison below fails.
    while (heard.size() < 2 && std::chrono::steady_clock::now() - sent < std::chrono::seconds(5)) {
        pollfd watch{listener.socket(), POLLIN, 0};
        ::poll(&watch, 1, 1000);
        for (const std::string& title : ValueOf(listener.takeChangedTitles()))
            heard.push_back(title);
    }
    // Titles arrive folded, in the order of the changes and once each; a repeated notice would
    // fail here too.
    EXPECT_EQ(heard, (std::vector<std::string>{*FoldedTitle("Misura È.txt"), "altra.txt"}));
}

// Stopping a server mid-test needs one of the test's own: the suite's is
// shared by tests running beside it.
using SharedStoreOutage = OwnServerTest;

TEST_F(SharedStoreOutage, MarksAndNotesWaitOnThisMachineAndArriveWhenTheServerIsBack) {
    TempFolder folder;
    const std::string queue = folder / ChangeQueue::kFileName;
    {
        // The block ends the first store's life while changes still wait, so what the second one
        // finds can only come from the queue file.
        QueuedAnnotationStore store(std::make_unique<PostgresAnnotationStore>(database_, ""),
                                    queue);
        ASSERT_TRUE(MarkBook(store).place("serra.txt", 1).ok());
        ASSERT_TRUE(server_->stop());

        // Out of reach: the changes are kept, the reads say why they fail.
        EXPECT_EQ(ValueOf(MarkBook(store).place("serra.txt", 2)), MarkBook::Placed::Added);
        EXPECT_TRUE(SaveRecordingNote(store, "serra.txt", "al buio").ok());
        EXPECT_TRUE(SaveKnobSettings(store, "serra.txt", {1, 2, 3, 4}).ok());
        // Record 2 again: with no server to ask whether the mark exists, the answer is Added once
        // more, and the change is queued a second time.
        EXPECT_EQ(ValueOf(MarkBook(store).place("serra.txt", 2)), MarkBook::Placed::Added);
        const auto read = store.listMarks("serra.txt");
        ASSERT_FALSE(read.ok());
        EXPECT_THAT(read.message(), HasSubstr("non risponde"));
        // Two marks on record 2, one note and one set of knobs make 4. A failed send must leave
        // all of them in place.
        EXPECT_EQ(store.waitingChanges(), 4);
        EXPECT_FALSE(store.sendWaitingChanges().ok());
        EXPECT_EQ(store.waitingChanges(), 4);
    }
    // The program started again: the queue is still there.
    QueuedAnnotationStore store(std::make_unique<PostgresAnnotationStore>(database_, ""), queue);
    EXPECT_EQ(store.waitingChanges(), 4);
    struct stat info {};
    ASSERT_EQ(::stat(queue.c_str(), &info), 0);
    // The mask keeps the permission bits alone. 0600 lets only the owner read the notes waiting in
    // the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(server_->restart());
    ASSERT_TRUE(store.sendWaitingChanges().ok());
    EXPECT_EQ(store.waitingChanges(), 0);

    PostgresAnnotationStore direct(database_, "");
    // Record 1 was sent before the outage and record 2 was queued twice; the repeat must not
    // become a third mark.
    EXPECT_EQ(ValueOf(direct.listMarks("serra.txt")).size(), 2u);
    EXPECT_EQ(ValueOf(LoadRecordingNote(direct, "serra.txt")), "al buio");
    EXPECT_EQ(ValueOf(LoadKnobSettings(direct, "serra.txt")), (KnobSettings{1, 2, 3, 4}));
}

TEST_F(SharedStoreTest, CopiesBothWaysTwiceMakeNoDuplicates) {
    TempFolder first;
    TempFolder back;
    {
        AnnotationDb db(first.path());
        ASSERT_TRUE(db.checkAnnotationDb().ok());
        MarkBook book(db);
        for (int record : {3, 9, 27})
            ASSERT_TRUE(book.place("Misura È.txt", record).ok());
        // A line break of the CR LF kind, which must come through both copies unchanged: the marks
        // are compared whole at the end.
        ASSERT_TRUE(db.setMarkNote("Misura È.txt", 9, "foglia\r\nsecca"));
        ASSERT_TRUE(SaveRecordingNote(db, "Misura È.txt", "al sole").ok());
        // A title with knob settings and nothing else. It is the second of the two titles counted
        // below, and would be lost by a copy that went through the marks alone.
        ASSERT_TRUE(SaveKnobSettings(db, "solo manopole.txt", {1, 2, 3, 4}).ok());
        ASSERT_TRUE(db.addGap("Misura È.txt", {4, 10, 50, "a", "b"}).ok());
        ASSERT_TRUE(
            db.replaceEventMarks("Misura È.txt", {{9, 2, "fast", 1.5, 2, 0.01, 0.2, 1}}).ok());
    }
    AnnotationDb source(first.path());
    PostgresAnnotationStore server(database_, "");
    AnnotationDb target(back.path());
    for (int round = 0; round < 2; ++round) {
        const CopyCounts there = ValueOf(CopyAnnotations(source, server));
        const CopyCounts home = ValueOf(CopyAnnotations(server, target));
        // Titles are counted as visited, so both rounds give 2, while the counts of things written
        // fall to 0 in the second.
        EXPECT_EQ(there.titles, 2);
        EXPECT_EQ(home.titles, 2);
        const int written = round == 0 ? 1 : 0;
        EXPECT_EQ(there.marks, 3 * written);
        EXPECT_EQ(home.comments, written);
        // One note, one set of knobs, one gap and one event: 4 in the first round, 0 in the
        // second.
        EXPECT_EQ(home.notes + home.knobs + home.gaps + home.events, 4 * written);
    }
    // The same checks on the server and on the SQLite copy, through their common base. The title
    // is asked for in small letters, so È must match è in both.
    for (AnnotationStore* store : std::initializer_list<AnnotationStore*>{&server, &target}) {
        EXPECT_EQ(ValueOf(store->listMarks("misura è.txt")),
                  ValueOf(source.listMarks("misura è.txt")));
        EXPECT_EQ(ValueOf(store->findRecordingInfo("misura è.txt")).size(), 1u);
        EXPECT_EQ(ValueOf(store->listGaps("misura è.txt")).size(), 1u);
        EXPECT_EQ(ValueOf(store->listEventMarks("misura è.txt")).size(), 1u);
        EXPECT_EQ(ValueOf(LoadKnobSettings(*store, "solo manopole.txt")),
                  (KnobSettings{1, 2, 3, 4}));
    }
}

TEST(DatabaseChoice, ASettingOrVariableNamesTheServerAndNeverHoldsAPassword) {
    struct Case {
        const char* variable;
        const char* setting;
        const char* ssl;
        const char* connection;  // empty: the SQLite file; "!": refused
    };
    // The variable wins over the setting, as the third row shows. A bare word such as lab becomes
    // service=lab, but one with spaces is refused, as is an SSL mode that is not known.
    const Case cases[] = {
        {"", "", "", ""},
        {"", "postgresql:///virelo?host=/run/lab", "", "postgresql:///virelo?host=/run/lab"},
        {"postgresql:///a?host=/x", "postgresql:///b", "", "postgresql:///a?host=/x"},
        {"", "lab", "require", "service=lab"},
        {"", "dbname=virelo host=db.lab", "", "dbname=virelo host=db.lab"},
        {"", "postgresql://anna:segreta@db/virelo", "", "!"},
        {"dbname=virelo password=segreta", "", "", "!"},
        {"", "postgresql:///virelo?password=segreta", "", "!"},
        {"", "lab", "maybe", "!"},
        {"", "servizio con spazi", "", "!"},
    };
    for (const Case& c : cases) {
        Result<DatabaseChoice> choice = ChooseDatabase(c.variable, c.setting, c.ssl);
        SCOPED_TRACE(std::string(c.variable) + "|" + c.setting);
        // Compared as a string, since == on two char pointers would compare addresses. The refusal
        // must not repeat the password that caused it.
        if (std::string(c.connection) == "!") {
            ASSERT_FALSE(choice.ok());
            EXPECT_THAT(choice.message(), Not(HasSubstr("segreta")));
            continue;
        }
        ASSERT_TRUE(choice.ok()) << choice.message();
        EXPECT_EQ(choice.value().connection, c.connection);
        EXPECT_EQ(choice.value().kind == DatabaseChoice::Kind::Sqlite, *c.connection == '\0');
    }
    // The description is built for people: database name first, then host and port.
    EXPECT_EQ(DescribeServer("postgresql://db.lab:5433/virelo"),
              "il database delle annotazioni virelo su db.lab:5433");
}

}  // namespace
}  // namespace virelo::testing
