#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "annotations/sqlite_statement.h"

struct sqlite3;

namespace virelo {

// One open connection to an SQLite database file; closed when destroyed.
// Every failure throws SqliteError.
class SqliteConnection {
  public:
    enum class Mode {
        OpenExisting,     // a missing file is an error
        CreateIfMissing,  // a missing file is created empty; an existing one is never truncated
    };

    SqliteConnection(const std::string& path, Mode mode);
    // Statements it prepared refer to it: it stays where it was made.
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return db_.get(); }

    // How long a statement waits for another connection's lock before it
    // fails with SQLITE_BUSY.
    void setBusyTimeout(std::chrono::milliseconds timeout);

    // Runs SQL text that takes no parameters (one or more statements).
    void execute(const std::string& sql);

    // Throws SqliteError for a result code other than SQLITE_OK, with the
    // connection's message.
    void check(int resultCode) const;

    // The statement of this SQL text, prepared once on this connection and
    // kept: reset and unbound, ready for its parameters. Preparing a lookup
    // (its title key is a long expression) costs more than running it. Use
    // it through a ReusedStatement, which resets it again when done, so
    // that it holds no read lock between uses.
    SqliteStatement& prepared(const std::string& sql);

  private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
    // After db_: finalised before the connection closes.
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> prepared_;
};

// A statement of the connection's cache for one use; reset when it goes,
// also when the use ends with an exception.
class ReusedStatement {
  public:
    ReusedStatement(SqliteConnection& connection, const std::string& sql)
        : statement_(connection.prepared(sql)) {}
    ~ReusedStatement() { statement_.reset(); }
    ReusedStatement(const ReusedStatement&) = delete;
    ReusedStatement& operator=(const ReusedStatement&) = delete;

    SqliteStatement& operator*() { return statement_; }
    SqliteStatement* operator->() { return &statement_; }

  private:
    SqliteStatement& statement_;
};

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless committed.
// Immediate, so that two programs upgrading the same file take turns.
class SqliteTransaction {
  public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void commit();

  private:
    SqliteConnection& connection_;
    bool open_ = true;
};

}  // namespace virelo
