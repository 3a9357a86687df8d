// The program as main() builds it, its annotations on the lab's server: a
// comment another user saves shows in the open comment window of that mark.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <chrono>

#include "annotations/mark_book.h"
#include "annotations/mark_comment_window.h"
#include "labdb/postgres_annotation_store.h"
#include "tests/app/main_window_fixture.h"
#include "tests/labdb/test_postgres_server.h"
#include "tests/support/event_pump.h"
#include "tests/support/scoped_env.h"

namespace virelo::testing {
namespace {

TEST_F(MainWindowTest, ACommentSavedByAnotherUserShowsInTheOpenCommentWindow) {
    std::string whyNot;
    TestPostgresServer* server = TestPostgresServer::Shared(&whyNot);
    if (!server)
        GTEST_SKIP() << whyNot;
    const std::string database = server->newDatabase();
    ScopedEnv shared("VIRELO_DATABASE", QByteArray::fromStdString(database));
    auto window = start();
    ASSERT_TRUE(started_);

    // Another user on another machine.
    PostgresAnnotationStore theirs(database.substr(0, database.rfind("user=")) + "user=bruno", "");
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

}  // namespace
}  // namespace virelo::testing
