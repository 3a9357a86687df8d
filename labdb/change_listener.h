#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/status.h"
#include "labdb/pg_connection.h"

namespace virelo {

// Hears the changes others make on the lab's server: a connection of its
// own that listens on the store's channel, whose socket a window watches;
// each change comes as the folded title of its recording (FoldedTitle).
// Nothing is polled: the socket becomes readable when a change arrives.
class AnnotationChangeListener {
  public:
    AnnotationChangeListener(std::string connection, std::string sslMode);

    // Connects and listens (again, after the connection was lost).
    Status listen();
    // The socket to watch; -1 when not listening.
    int socket() const { return open_ ? open_->socket() : -1; }
    // The folded titles changed since last asked, each once, in the order
    // they came; reads only what has arrived. A lost connection is a
    // failure, and listen() must be called again.
    Result<std::vector<std::string>> takeChangedTitles();

  private:
    std::string connection_;
    std::string sslMode_;
    std::optional<PgConnection> open_;
};

}  // namespace virelo
