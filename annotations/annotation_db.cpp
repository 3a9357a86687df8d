#include "annotations/annotation_db.h"

#include <utility>

#include "annotations/guarded.h"
#include "annotations/sqlite_error.h"
#include "annotations/title_comparison.h"

namespace virelo {

AnnotationDb::AnnotationDb(std::string folder, std::chrono::milliseconds busyTimeout)
    : folder_(std::move(folder)), path_(folder_ + "/" + kFileName), busyTimeout_(busyTimeout) {}

void AnnotationDb::Release() {
    connection_.reset();
    openedFile_.reset();
}

TableCatalogue AnnotationDb::OpenFile(SqliteConnection::Mode mode) {
    Release();
    try {
        connection_.emplace(path_, mode);
        connection_->SetBusyTimeout(busyTimeout_);
        RegisterTitleCollation(connection_->handle());
        openedFile_ = IdentityOf(path_);
        return ReadTableCatalogue(*connection_);
    } catch (...) {
        Release();
        throw;
    }
}

bool AnnotationDb::OpenFileIsStillThere() const {
    return connection_.has_value() && openedFile_.has_value() && IdentityOf(path_) == openedFile_;
}

SqliteConnection& AnnotationDb::Connection() {
    if (!OpenFileIsStillThere()) {
        OpenAndCreateTablesIfNew();
    }
    return *connection_;
}

void AnnotationDb::OpenAndCreateTablesIfNew() {
    const bool existed = FileExists(path_);
    TableCatalogue catalogue = OpenFile(existed ? SqliteConnection::Mode::OpenExisting
                                                : SqliteConnection::Mode::CreateIfMissing);
    if (!catalogue.empty()) {
        return;
    }
    // A new file, or an empty one (nothing stored in it): both tables.
    try {
        SqliteTransaction transaction(*connection_);
        if (ReadTableCatalogue(*connection_).empty()) {  // another program may have been first
            connection_->Execute(kCreateMarkerTable);
            connection_->Execute(kCreateRegInfoTableNomeFileFirst);
            connection_->Execute(CreateMarkerIndexStatement());
        }
        transaction.Commit();
    } catch (...) {
        Release();
        throw;
    }
}

void AnnotationDb::CheckAndUpgrade() {
    TableCatalogue catalogue = OpenFile(SqliteConnection::Mode::CreateIfMissing);
    try {
        if (!UpgradeStatements(catalogue).empty()) {
            SqliteTransaction transaction(*connection_);
            // Read again inside the transaction: another program starting at
            // the same time may have upgraded the file already.
            for (const std::string& statement :
                 UpgradeStatements(ReadTableCatalogue(*connection_))) {
                connection_->Execute(statement);
            }
            transaction.Commit();
        }
    } catch (...) {
        Release();
        throw;
    }
    TryCreateMarkerIndex();
}

void AnnotationDb::TryCreateMarkerIndex() {
    // Only for speed: a file that cannot take it (read-only, or a `marker`
    // without the usual columns) works without it, and keeps the earlier
    // index if it has one.
    try {
        connection_->Execute(CreateMarkerIndexStatement());
        connection_->Execute(kDropEarlierMarkerIndex);
    } catch (const SqliteError&) {
    }
}

void AnnotationDb::AddTable(const char* createStatement) {
    if (!OpenFileIsStillThere()) {
        OpenFile(SqliteConnection::Mode::OpenExisting);
    }
    connection_->Execute(createStatement);
}

Status AnnotationDb::OpenAnnotationDb() {
    return Guarded(path_, [this] { OpenAndCreateTablesIfNew(); });
}

Status AnnotationDb::CheckAnnotationDb() {
    return Guarded(path_, [this] { CheckAndUpgrade(); });
}

Status AnnotationDb::CreateMarkerTable() {
    return Guarded(path_, [this] {
        AddTable(kCreateMarkerTable);
        TryCreateMarkerIndex();
    });
}

Status AnnotationDb::CreateRegInfoTable() {
    return Guarded(path_, [this] { AddTable(kCreateRegInfoTableRegNoteFirst); });
}

}  // namespace virelo
