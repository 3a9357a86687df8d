/*
 * Builds the annotation store that fits the database choice, wrapping the server's store in a
 * queue when there is a program folder to hold one.
 */
#include "labdb/annotation_store_choice.h"

#include "annotations/annotation_db.h"
#include "labdb/postgres_annotation_store.h"
#include "labdb/queued_annotation_store.h"

namespace virelo {

std::unique_ptr<AnnotationStore> MakeAnnotationStore(const std::string& programFolder,
                                                     const DatabaseChoice& choice) {
    if (choice.kind == DatabaseChoice::Kind::Postgres) {
        auto server = std::make_unique<PostgresAnnotationStore>(choice.connection, choice.sslMode);
        if (programFolder.empty())
            return server;
        return std::make_unique<QueuedAnnotationStore>(
            std::move(server), programFolder + "/" + ChangeQueue::kFileName);
    }
    return std::make_unique<AnnotationDb>(programFolder);
}

Result<std::unique_ptr<AnnotationStore>> MakeAnnotationStore(const std::string& programFolder) {
    // A choice that cannot be read is passed on as a failure; there is no fallback to the SQLite
    // store.
    Result<DatabaseChoice> choice = ChosenDatabase();
    if (!choice)
        return choice.status();
    return MakeAnnotationStore(programFolder, choice.value());
}

}  // namespace virelo
