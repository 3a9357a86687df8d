// The PostgreSQL store: its connection, the tables' check, the titles, and
// the announcements of its changes. The steps on marks and on the rest of a
// recording's annotations are in postgres_mark_operations.cpp and
// postgres_recording_operations.cpp.

#include "labdb/postgres_annotation_store.h"

#include <utility>

#include "labdb/database_choice.h"
#include "labdb/postgres_schema.h"
#include "labdb/postgres_steps.h"

namespace virelo {

PostgresAnnotationStore::PostgresAnnotationStore(std::string connection, std::string sslMode)
    : connection_(std::move(connection)),
      sslMode_(std::move(sslMode)),
      description_(DescribeServer(connection_)) {}

PostgresAnnotationStore::~PostgresAnnotationStore() = default;

void PostgresAnnotationStore::announce(const std::string& key) {
    // The announcer is given the connection's settings, not open_, so release or a reconnection
    // here leaves it in place.
    if (!announcer_)
        announcer_ = std::make_unique<ChangeAnnouncer>(connection_, sslMode_, kChangeChannel);
    announcer_->announce(key);
}

PgConnection& PostgresAnnotationStore::connection() {
    // A connection found broken is replaced at the next step. The step that met the failure is not
    // repeated here.
    if (open_ && open_->isBroken())
        open_.reset();
    if (!open_) {
        open_.emplace(connection_, sslMode_, kConnectTimeoutSeconds);
        if (!schemaReady_) {
            try {
                PreparePostgresSchema(*open_);
            } catch (...) {
                // Without this reset the next call would find open_ set, skip the block and hand
                // out a connection whose tables were never prepared.
                open_.reset();
                throw;
            }
            schemaReady_ = true;
        }
    }
    return *open_;
}

Status PostgresAnnotationStore::openAnnotationDb() {
    // Dropping the connection first makes this a real attempt to reach the server, even when one
    // was already open.
    open_.reset();
    return guarded([&] { connection(); });
}

Status PostgresAnnotationStore::checkAnnotationDb() {
    return guarded([&] {
        PgConnection& server = connection();
        // connection() prepares the tables only until that has succeeded once; this call checks
        // them again each time.
        PreparePostgresSchema(server);
    });
}

void PostgresAnnotationStore::release() {
    open_.reset();
}

Result<std::vector<std::string>> PostgresAnnotationStore::listTitles() {
    return guarded([&] {
        // One title per key, though it may be spelled differently in several tables: DISTINCT ON
        // keeps the first row of each Chiave, and n ranks the tables. A recording found in both
        // marker and eventi is listed with the spelling from marker.
        PgRows rows = connection().run(
            "SELECT DISTINCT ON (Chiave) NomeFile FROM ("
            " SELECT NomeFile, Chiave, 1 AS n FROM marker UNION ALL"
            " SELECT NomeFile, Chiave, 2 FROM RegInfo UNION ALL"
            " SELECT NomeFile, Chiave, 3 FROM lacune UNION ALL"
            " SELECT NomeFile, Chiave, 4 FROM eventi) AS t ORDER BY Chiave, n");
        std::vector<std::string> titles;
        for (int row = 0; row < rows.size(); ++row)
            titles.push_back(rows.text(row, "nomefile").value_or(""));
        return titles;
    });
}

}  // namespace virelo
