#include "annotations/annotation_db.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <utility>

#include "annotations/guarded.h"
#include "annotations/sqlite_error.h"
#include "annotations/sqlite_statement.h"
#include "annotations/title_comparison.h"
#include "common/program_folder.h"

namespace virelo {

AnnotationDb::AnnotationDb(std::string folder, std::chrono::milliseconds busyTimeout)
    : folder_(std::move(folder)), path_(folder_ + "/" + kFileName), busyTimeout_(busyTimeout) {}

bool AnnotationDb::isPresent() const {
    std::error_code error;
    return std::filesystem::exists(path_, error);
}

Result<std::vector<std::string>> AnnotationDb::listTitles() {
    return Guarded(path_, [&] {
        std::string tables = "SELECT NomeFile FROM marker UNION ALL SELECT NomeFile FROM RegInfo";
        if (hasGapTable())
            tables += " UNION ALL SELECT NomeFile FROM lacune";
        if (hasEventTable())
            tables += " UNION ALL SELECT NomeFile FROM eventi";
        SqliteStatement query(connection(), tables);
        std::vector<std::string> titles;
        while (query.step()) {
            std::optional<std::string> title = query.text("NomeFile");
            if (!title || title->empty())
                continue;
            bool known = false;
            for (const std::string& seen : titles)
                known = known || CompareTitles(seen, *title) == 0;
            if (!known)
                titles.push_back(std::move(*title));
        }
        return titles;
    });
}

void AnnotationDb::release() {
    connection_.reset();
    openedFile_.reset();
}

TableCatalogue AnnotationDb::openFile(SqliteConnection::Mode mode) {
    release();
    // Anything under the name, a link that points nowhere included.
    struct stat named {};
    const bool existed = ::lstat(path_.c_str(), &named) == 0;
    // (A folder under the name cannot be opened, and is told as such.)
    if (existed && !S_ISDIR(named.st_mode)) {
        if (Status own = CheckUsersOwn(path_, OwnKind::File); !own.ok())
            throw RefusedDatabaseFile(RefusedDatabaseText(path_, own.message()));
    }
    try {
        connection_.emplace(path_, mode);
        // A new file is its user's only: the notes are nobody else's to read.
        if (!existed)
            ::chmod(path_.c_str(), 0600);
        connection_->setBusyTimeout(busyTimeout_);
        RegisterTitleCollation(connection_->handle());
        openedFile_ = IdentityOf(path_);
        return ReadTableCatalogue(*connection_);
    } catch (...) {
        release();
        throw;
    }
}

bool AnnotationDb::openFileIsStillThere() const {
    return connection_.has_value() && openedFile_.has_value() && IdentityOf(path_) == openedFile_;
}

SqliteConnection& AnnotationDb::connection() {
    if (!openFileIsStillThere()) {
        openAndCreateTablesIfNew();
    }
    return *connection_;
}

void AnnotationDb::openAndCreateTablesIfNew() {
    const bool existed = FileExists(path_);
    TableCatalogue catalogue = openFile(existed ? SqliteConnection::Mode::OpenExisting
                                                : SqliteConnection::Mode::CreateIfMissing);
    if (!catalogue.empty()) {
        return;
    }
    // A new file, or an empty one (nothing stored in it): both tables.
    try {
        SqliteTransaction transaction(*connection_);
        if (ReadTableCatalogue(*connection_).empty()) {  // another program may have been first
            connection_->execute(kCreateMarkerTable);
            connection_->execute(kCreateRegInfoTableNomeFileFirst);
            connection_->execute(CreateMarkerIndexStatement());
        }
        transaction.commit();
    } catch (...) {
        release();
        throw;
    }
}

void AnnotationDb::checkAndUpgrade() {
    TableCatalogue catalogue = openFile(SqliteConnection::Mode::CreateIfMissing);
    try {
        // A file whose pages or indexes disagree (a copy cut short, a disk
        // that lost writes) is noticed before anything is written to it,
        // and left as it is.
        SqliteStatement check(*connection_, "PRAGMA quick_check(1)");
        if (check.step() && check.text(std::optional<int>(0)).value_or("") != "ok")
            throw SqliteError(SQLITE_CORRUPT,
                              "quick_check: " + check.text(std::optional<int>(0)).value_or(""));
        if (!UpgradeStatements(catalogue).empty()) {
            SqliteTransaction transaction(*connection_);
            // Read again inside the transaction: another program starting at
            // the same time may have upgraded the file already.
            for (const std::string& statement :
                 UpgradeStatements(ReadTableCatalogue(*connection_))) {
                connection_->execute(statement);
            }
            transaction.commit();
        }
    } catch (...) {
        release();
        throw;
    }
    tryCreateMarkerIndex();
}

void AnnotationDb::tryCreateMarkerIndex() {
    // Only for speed: a file that cannot take it (read-only, or a `marker`
    // without the usual columns) works without it, and keeps the earlier
    // index if it has one. Looked up first, so that a file that has it
    // already is only read; and never waited for: while another program
    // writes, it is left for a later start.
    try {
        const bool create = !HasIndex(*connection_, kMarkerIndexName);
        const bool drop = HasIndex(*connection_, kEarlierMarkerIndexName);
        if (create || drop) {
            connection_->setBusyTimeout(std::chrono::milliseconds(0));
            if (create)
                connection_->execute(CreateMarkerIndexStatement());
            if (drop)
                connection_->execute(kDropEarlierMarkerIndex);
        }
    } catch (const SqliteError&) {
    }
    connection_->setBusyTimeout(busyTimeout_);
}

void AnnotationDb::addTable(const char* createStatement) {
    if (!openFileIsStillThere()) {
        openFile(SqliteConnection::Mode::OpenExisting);
    }
    connection_->execute(createStatement);
}

Status AnnotationDb::openAnnotationDb() {
    return Guarded(path_, [this] { openAndCreateTablesIfNew(); });
}

Status AnnotationDb::checkAnnotationDb() {
    return Guarded(path_, [this] { checkAndUpgrade(); });
}

Status AnnotationDb::createMarkerTable() {
    return Guarded(path_, [this] {
        addTable(kCreateMarkerTable);
        tryCreateMarkerIndex();
    });
}

Status AnnotationDb::createRegInfoTable() {
    return Guarded(path_, [this] { addTable(kCreateRegInfoTableRegNoteFirst); });
}

}  // namespace virelo
