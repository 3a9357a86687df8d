// The program as main() builds it, its annotations on the lab's server: a
// comment another user saves shows in the open comment window of that mark.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <chrono>

#include "annotations/mark_book.h"
#include "annotations/mark_comment_window.h"
#include "app/shared_changes_watch.h"
#include "labdb/postgres_annotation_store.h"
#include "labdb/queued_annotation_store.h"
#include "tests/app/main_window_fixture.h"
#include "tests/labdb/test_postgres_server.h"
#include "tests/support/event_pump.h"
#include "tests/support/scoped_env.h"

namespace virelo::testing {
namespace {

TEST_F(MainWindowTest, ACommentSavedByAnotherUserShowsInTheOpenCommentWindow) {
    std::string whyNot;
    TestPostgresServer* server = TestPostgresServer::Shared(&whyNot);
    if (!server) {
        // Only missing programs skip; a server that fails to start fails.
        ASSERT_FALSE(TestPostgresServer::Installed()) << whyNot;
        GTEST_SKIP() << whyNot;
    }
    const std::string database = server->newDatabase();
    ScopedEnv shared("VIRELO_DATABASE", QByteArray::fromStdString(database));
    auto window = start();
    ASSERT_TRUE(started_);
    // The window connects its listener in the background.
    auto* watch = window->findChild<SharedChangesWatch*>();
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return watch->isListening(); }, 10000));

    // Another user on another machine.
    PostgresAnnotationStore theirs(TestPostgresServer::AsRole(database, "bruno"), "");
    ASSERT_TRUE(MarkBook(theirs).place("serra.txt", 12).ok());
    ASSERT_TRUE(theirs.setMarkNote("serra.txt", 12, "prima").ok());

    PostgresAnnotationStore mine(database, "");
    MarkCommentWindow* comment = MarkCommentWindow::open(
        dialogs_, mine, "serra.txt", 12, MarkCommentWindow::Mode::Listing, window.get());
    auto* box = comment->findChild<QPlainTextEdit*>("tx_markCommento");
    ASSERT_EQ(box->toPlainText(), "prima");

    const auto saved = std::chrono::steady_clock::now();
    ASSERT_TRUE(theirs.setMarkNote("SERRA.txt", 12, "dopo, di Bruno").ok());
    EXPECT_TRUE(PumpUntil([&] { return box->toPlainText() == "dopo, di Bruno"; }, 3000));
    EXPECT_LT(std::chrono::steady_clock::now() - saved, std::chrono::seconds(3));
}

TEST_F(MainWindowTest, TheWindowShowsWhatWaitsForTheServerAndSendsItWhenItIsBack) {
    std::string whyNot;
    auto server = TestPostgresServer::Start(&whyNot);
    if (!server) {
        // Only missing programs skip; a server that fails to start fails.
        ASSERT_FALSE(TestPostgresServer::Installed()) << whyNot;
        GTEST_SKIP() << whyNot;
    }
    const std::string database = server->newDatabase();
    ScopedEnv shared("VIRELO_DATABASE", QByteArray::fromStdString(database));
    auto window = start();
    ASSERT_TRUE(started_);
    auto* waiting = window->findChild<QLabel*>("lb_attesa");
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->text(), "");

    // A mark placed while the server is away, as the program's own store
    // (the same queue in the program's folder) places it.
    ASSERT_TRUE(server->stop());
    QueuedAnnotationStore elsewhere(std::make_unique<PostgresAnnotationStore>(database, ""),
                                    folder_ / ChangeQueue::kFileName);
    ASSERT_TRUE(MarkBook(elsewhere).place("serra.txt", 5).ok());
    EXPECT_TRUE(
        PumpUntil([&] { return waiting->text().startsWith("1 annotazione in attesa"); }, 5000));
    ASSERT_TRUE(server->restart());
    // Tried again once the pause after the failure is over.
    EXPECT_TRUE(PumpUntil([&] { return waiting->text().isEmpty(); },
                          static_cast<int>(QueuedAnnotationStore::kPause.count()) * 1000 + 5000));
    PostgresAnnotationStore direct(database, "");
    auto marks = direct.listMarks("serra.txt");
    ASSERT_TRUE(marks.ok()) << marks.message();
    EXPECT_EQ(marks.value().size(), 1u);
}

}  // namespace
}  // namespace virelo::testing
