/*
 * Opens an SQLite database, runs SQL on it, keeps prepared statements for reuse and brackets
 * writes in a transaction. Failed calls become SqliteError with the primary result code, except in
 * the closer and the transaction's destructor, which ignore the result.
 */
#include "annotations/sqlite_connection.h"

#include <sqlite3.h>

#include "annotations/sqlite_error.h"

namespace virelo {

void SqliteConnection::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

SqliteConnection::SqliteConnection(const std::string& path, Mode mode) {
    int flags = SQLITE_OPEN_READWRITE;
    if (mode == Mode::CreateIfMissing) {
        flags |= SQLITE_OPEN_CREATE;
    }
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    db_.reset(raw);  // sqlite3_open_v2 may hand back a handle even when it fails
    if (rc != SQLITE_OK) {
        std::string message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        // The low byte of an extended code is the primary one: 266 (SQLITE_IOERR_READ) becomes 10
        // (SQLITE_IOERR).
        throw SqliteError(rc & 0xff, message);
    }
}

void SqliteConnection::setBusyTimeout(std::chrono::milliseconds timeout) {
    check(sqlite3_busy_timeout(db_.get(), static_cast<int>(timeout.count())));
}

void SqliteConnection::execute(const std::string& sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        // Copied before the free below, which releases the buffer error points to.
        std::string message = error != nullptr ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw SqliteError(rc & 0xff, message);
    }
}

// The reference stays valid as the cache grows, because the map holds pointers. Asking for the
// same text again resets that one statement, so two uses of it must not overlap.
SqliteStatement& SqliteConnection::prepared(const std::string& sql) {
    auto found = prepared_.find(sql);
    if (found == prepared_.end()) {
        // The texts come from the program's own pieces (every title and text
        // is a parameter), so the cache stays a few dozen statements small.
        auto statement = std::make_unique<SqliteStatement>(*this, sql);
        found = prepared_.emplace(sql, std::move(statement)).first;
    }
    SqliteStatement& statement = *found->second;
    statement.reset();
    return statement;
}

void SqliteConnection::check(int resultCode) const {
    if (resultCode != SQLITE_OK) {
        throw SqliteError(resultCode & 0xff, sqlite3_errmsg(db_.get()));
    }
}

// If BEGIN fails, the constructor throws and the destructor never runs, so no rollback is tried.
SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
    connection_.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (open_) {
        sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void SqliteTransaction::commit() {
    connection_.execute("COMMIT");
    // Reached only when COMMIT succeeded; after a failed one the destructor still rolls back.
    open_ = false;
}

}  // namespace virelo
