/*
 * Keeps waiting changes in a small SQLite table, in the order they were added, until they are
 * removed by number. Each call that touches the table opens the file for itself and drops the
 * connection on return, so none is held between calls. add() may create the file, while the other
 * calls ask only for an existing one. The numbers that all() returns are what remove() expects.
 */
#include "labdb/change_queue.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "annotations/guarded.h"
#include "annotations/sqlite_connection.h"
#include "annotations/sqlite_statement.h"
#include "common/program_folder.h"

namespace virelo {
namespace {

// n gives the order of the changes and identifies each one. AUTOINCREMENT keeps SQLite from
// reusing the number of a removed row, so a number held by a caller cannot come to mean a newer
// change.
const char* const kCreate =
    "CREATE TABLE IF NOT EXISTS attesa (n INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Operazione TEXT NOT NULL, NomeFile TEXT NOT NULL, NumeroRecord INTEGER, Testo TEXT,"
    " mG1 INTEGER, mG2 INTEGER, mR1 INTEGER, mR2 INTEGER)";

// These words are stored in the file and compared again in all(); changing "nota" or "manopole"
// here alone would make such rows read as marks.
const char* KindName(WaitingChange::Kind kind) {
    switch (kind) {
        case WaitingChange::Kind::Mark:
            return "mark";
        case WaitingChange::Kind::Note:
            return "nota";
        case WaitingChange::Kind::Knobs:
            return "manopole";
    }
    return "";
}

// The error_code form does not throw: a path that cannot be examined counts as missing.
bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The queue's file, opened; made (the user's only) when asked. Another
// user's file is never opened.
SqliteConnection& Open(std::optional<SqliteConnection>& connection, const std::string& path,
                       bool create) {
    // Asked before the connection is made, as opening may create the file, and the mode below is
    // set only on a file that was not there.
    const bool existed = Exists(path);
    if (existed) {
        if (Status own = CheckUsersOwn(path, OwnKind::File); !own.ok())
            throw RefusedDatabaseFile(RefusedDatabaseText(path, own.message()));
    }
    connection.emplace(path, create ? SqliteConnection::Mode::CreateIfMissing
                                    : SqliteConnection::Mode::OpenExisting);
    if (!existed)
        ::chmod(path.c_str(), 0600);
    // A lock held by another connection is waited for up to 5 seconds instead of failing at once.
    connection->setBusyTimeout(std::chrono::milliseconds(5000));
    // Run on every opening, so a file that exists but has no table yet works as well.
    connection->execute(kCreate);
    return *connection;
}

}  // namespace

Status ChangeQueue::add(const WaitingChange& change) {
    return Guarded(path_, [&] {
        std::optional<SqliteConnection> open;
        SqliteConnection& connection = Open(open, path_, true);
        // Every column is bound whatever the kind, so a row also holds the fields its kind does
        // not use.
        SqliteStatement insert(connection,
                               "INSERT INTO attesa (Operazione, NomeFile, NumeroRecord, Testo, "
                               "mG1, mG2, mR1, mR2) VALUES (:kind, :title, :record, :text, "
                               ":g1, :g2, :r1, :r2)");
        insert.bind(":kind", std::string_view(KindName(change.kind)));
        insert.bind(":title", std::string_view(change.title));
        insert.bind(":record", std::int64_t{change.record});
        insert.bind(":text", std::string_view(change.text));
        insert.bind(":g1", std::int64_t{change.knobs.g1});
        insert.bind(":g2", std::int64_t{change.knobs.g2});
        insert.bind(":r1", std::int64_t{change.knobs.r1});
        insert.bind(":r2", std::int64_t{change.knobs.r2});
        insert.run();
    });
}

Result<std::vector<WaitingChange>> ChangeQueue::all() const {
    return Guarded(path_, [&] {
        std::vector<WaitingChange> changes;
        if (!Exists(path_))
            return changes;
        std::optional<SqliteConnection> open;
        SqliteConnection& connection = Open(open, path_, false);
        SqliteStatement query(connection, "SELECT * FROM attesa ORDER BY n");
        while (query.step()) {
            WaitingChange change;
            change.number = query.integer("n").value_or(0);
            const std::string kind = query.text("Operazione").value_or("");
            // Any word other than these two is read as a mark, and so is a missing one.
            change.kind = kind == "nota"       ? WaitingChange::Kind::Note
                          : kind == "manopole" ? WaitingChange::Kind::Knobs
                                               : WaitingChange::Kind::Mark;
            change.title = query.text("NomeFile").value_or("");
            change.record = static_cast<std::int32_t>(query.integer("NumeroRecord").value_or(0));
            change.text = query.text("Testo").value_or("");
            const auto knob = [&](const char* column) {
                return static_cast<std::int16_t>(query.integer(column).value_or(0));
            };
            change.knobs = {knob("mG1"), knob("mG2"), knob("mR1"), knob("mR2")};
            changes.push_back(std::move(change));
        }
        return changes;
    });
}

Status ChangeQueue::remove(std::int64_t number) {
    return Guarded(path_, [&] {
        std::optional<SqliteConnection> open;
        SqliteConnection& connection = Open(open, path_, false);
        SqliteStatement erase(connection, "DELETE FROM attesa WHERE n = :n");
        erase.bind(":n", number);
        erase.run();
    });
}

// A failure also gives 0, so 0 does not prove that the queue is empty; all() reports the failure
// instead.
long ChangeQueue::count() const {
    if (!Exists(path_))
        return 0;
    Result<long> counted = Guarded(path_, [&] {
        std::optional<SqliteConnection> open;
        SqliteConnection& connection = Open(open, path_, false);
        SqliteStatement query(connection, "SELECT count(*) AS n FROM attesa");
        return query.step() ? static_cast<long>(query.integer("n").value_or(0)) : 0L;
    });
    return counted.ok() ? counted.value() : 0;
}

}  // namespace virelo
