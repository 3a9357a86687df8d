/*
 * Lets tests look at and alter a SQLite database file directly, through a connection separate from
 * that of the code under test. Each database helper opens its own connection from a path and
 * closes it on return, so it sees only what other connections have committed. A last helper probes
 * whether folder permissions bind the current process.
 */
#include "tests/annotations/annotation_test_support.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace virelo::testing {

namespace fs = std::filesystem;

std::string DatabaseIn(const std::string& folder) {
    return folder + "/virelo.db";
}

namespace {

// Opening a path where no file exists succeeds and starts an empty database, so a mistyped path
// shows up as missing tables, not as an exception here.
struct RawDatabase {
    explicit RawDatabase(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + path);
        }
    }
    ~RawDatabase() { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

}  // namespace

// The text may hold several statements. Execution stops at the first that fails, and earlier ones
// stay applied unless the text opened a transaction.
void ExecuteSql(const std::string& path, const std::string& sql) {
    RawDatabase raw(path);
    char* error = nullptr;
    if (sqlite3_exec(raw.db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied first, because the message is SQLite's memory and is gone after sqlite3_free.
        std::string message = error != nullptr ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sql);
    }
}

std::vector<std::string> ColumnsOf(const std::string& path, const std::string& table) {
    RawDatabase raw(path);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw.db, "SELECT name, type FROM pragma_table_info(?1)", -1, &statement,
                       nullptr);
    sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> columns;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        columns.push_back(
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + " " +
            reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    // Must come before raw is destroyed: sqlite3_close refuses to close a connection that still
    // has unfinalized statements.
    sqlite3_finalize(statement);
    return columns;
}

// The schema keeps a name in the case it was created with, hence NOCASE. Returns an empty string
// if there is no such table.
std::string TableSql(const std::string& path, const std::string& table) {
    RawDatabase raw(path);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw.db,
                       "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                       "COLLATE NOCASE",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::string sql;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        sql = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
    return sql;
}

long RowCount(const std::string& path, const std::string& table) {
    RawDatabase raw(path);
    sqlite3_stmt* statement = nullptr;
    // A table name cannot be a bound parameter, so it is quoted into the text. A missing table
    // fails to prepare and gives -1, while an empty one gives 0.
    std::string sql = "SELECT count(*) FROM \"" + table + "\"";
    if (sqlite3_prepare_v2(raw.db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return -1;
    }
    long count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// Tries to create a file in a folder without write permission, which succeeds only for a
// privileged process such as root. The scratch folder must already exist.
bool PermissionsAreIgnored(const std::string& scratchFolder) {
    std::string probeFolder = scratchFolder + "/probe";
    fs::create_directory(probeFolder);
    fs::permissions(probeFolder, fs::perms::owner_read | fs::perms::owner_exec);
    std::string probe = probeFolder + "/file";
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT, 0600);
    bool ignored = fd >= 0;
    if (fd >= 0) {
        close(fd);
        // The folder has to be empty again for fs::remove to delete it.
        unlink(probe.c_str());
    }
    fs::permissions(probeFolder, fs::perms::owner_all);
    fs::remove(probeFolder);
    return ignored;
}

}  // namespace virelo::testing
