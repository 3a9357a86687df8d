#pragma once

#include <chrono>
#include <memory>
#include <string>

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

    sqlite3* handle() const { return db_.get(); }

    // How long a statement waits for another connection's lock before it
    // fails with SQLITE_BUSY.
    void SetBusyTimeout(std::chrono::milliseconds timeout);

    // Runs SQL text that takes no parameters (one or more statements).
    void Execute(const std::string& sql);

    // Throws SqliteError for a result code other than SQLITE_OK, with the
    // connection's message.
    void Check(int resultCode) const;

  private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless committed.
// Immediate, so that two programs upgrading the same file take turns.
class SqliteTransaction {
  public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    void Commit();

  private:
    SqliteConnection& connection_;
    bool open_ = true;
};

}  // namespace virelo
