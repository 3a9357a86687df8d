#pragma once

// The mark comment window `frm_markCommento` on a real database in a
// temporary folder, with scripted dialogs.

#include "annotations/annotation_db.h"
#include "annotations/mark_comment_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <chrono>
#include <utility>
#include <vector>

#include "annotations/mark_comment.h"
#include "common/vb_colour.h"
#include "tests/annotations/annotation_test_support.h"
#include "tests/app/app_test_support.h"
#include "tests/support/scripted_dialogs.h"

namespace virelo::testing {

using Mode = MarkCommentWindow::Mode;

inline const std::string kTitle = "l'orto di \"Nonna\".txt";

inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Another program's connection holding a lock on the file: "reserved" lets
// the window read but not write, "exclusive" neither.
class OtherProgramLock {
  public:
    OtherProgramLock(const std::string& path, const char* begin) {
        sqlite3_open(path.c_str(), &db_);
        EXPECT_EQ(sqlite3_exec(db_, begin, nullptr, nullptr, nullptr), SQLITE_OK);
        // A write takes the exclusive lock at once, without waiting for a
        // commit.
        if (std::string(begin) == "BEGIN EXCLUSIVE")
            sqlite3_exec(db_, "INSERT INTO marker VALUES ('x.txt', 1, NULL)", nullptr, nullptr,
                         nullptr);
    }
    ~OtherProgramLock() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

class MarkCommentWindowTest : public ::testing::Test {
  protected:
    MarkCommentWindowTest() { EXPECT_TRUE(db_.checkAnnotationDb()); }

    // Opens the window as the main window does, and follows its signals.
    MarkCommentWindow* open(std::int32_t record, Mode mode = Mode::AfterClick,
                            const std::string& title = kTitle) {
        window_ = MarkCommentWindow::open(dialogs_, db_, title, record, mode, &owner_);
        QObject::connect(window_, &MarkCommentWindow::markDeleted, window_,
                         [this](std::int32_t record, const QString& note) {
                             deleted_.push_back({record, note});
                         });
        QObject::connect(window_, &MarkCommentWindow::commentSaved, window_,
                         [this](std::int32_t record, const QString& comment) {
                             saved_.push_back({record, comment});
                         });
        return window_;
    }
    QPlainTextEdit& box() { return Find<QPlainTextEdit>(*window_, "tx_markCommento"); }
    QLabel& header() { return Find<QLabel>(*window_, "lb_markRecord"); }
    QPushButton& button(const char* name) { return Find<QPushButton>(*window_, name); }
    void click(const char* name) { button(name).click(); }
    // Types as the user does: the text replaces the box's, the document is
    // modified.
    void type(const QString& text) {
        box().selectAll();
        box().insertPlainText(text);
    }
    void closeWindow() {
        window_->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    std::optional<std::string> stored(std::int32_t record, const std::string& title = kTitle) {
        auto rows = ValueOf(db_.findMark(title, record));
        EXPECT_EQ(rows.size(), 1u) << "mark " << record;
        return rows.empty() ? std::nullopt : rows.front().note;
    }

    TempFolder folder_;
    AnnotationDb db_{folder_.path()};
    ScriptedDialogs dialogs_;
    QWidget owner_;
    QPointer<MarkCommentWindow> window_;
    std::vector<std::pair<std::int32_t, QString>> deleted_;
    std::vector<std::pair<std::int32_t, QString>> saved_;
};

}  // namespace virelo::testing
