/*
 * Keeps one connection that listens on the store's channel and hands out the titles that arrive
 * there. listen() must succeed before takeChangedTitles(); a PgError in either drops the
 * connection, so open_ is left set only while listening.
 */
#include "labdb/change_listener.h"

#include <algorithm>
#include <utility>

#include "labdb/database_choice.h"
#include "labdb/postgres_annotation_store.h"

namespace virelo {

AnnotationChangeListener::AnnotationChangeListener(std::string connection, std::string sslMode)
    : connection_(std::move(connection)), sslMode_(std::move(sslMode)) {}

Status AnnotationChangeListener::listen() {
    open_.reset();
    try {
        open_.emplace(connection_, sslMode_, PostgresAnnotationStore::kConnectTimeoutSeconds);
        open_->execute(std::string("LISTEN ") + PostgresAnnotationStore::kChangeChannel);
        return Status();
    } catch (const PgError& error) {
        // The connection may be open even though LISTEN failed; dropping it keeps socket() from
        // offering one that hears nothing.
        open_.reset();
        return Status::Failure(DescribeServer(connection_) + " non risponde: " + error.what());
    }
}

Result<std::vector<std::string>> AnnotationChangeListener::takeChangedTitles() {
    if (!open_)
        return Status::Failure(DescribeServer(connection_) + ": non in ascolto");
    try {
        std::vector<std::string> titles;
        // A title keeps the place of its first arrival: a, b, a gives a, b.
        for (std::string& title : open_->takeNotifications(PostgresAnnotationStore::kChangeChannel))
            if (std::find(titles.begin(), titles.end(), title) == titles.end())
                titles.push_back(std::move(title));
        return titles;
    } catch (const PgError& error) {
        open_.reset();
        return Status::Failure(DescribeServer(connection_) + " non risponde: " + error.what());
    }
}

}  // namespace virelo
