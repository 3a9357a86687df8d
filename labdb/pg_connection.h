#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace virelo {

// A failed step on the server: its message (the server's or libpq's own),
// whether the connection is gone (the server cannot be reached: a step that
// may be tried again later), and the SQLSTATE when the server gave one.
class PgError : public std::runtime_error {
  public:
    PgError(const std::string& message, bool connectionLost, std::string sqlState = "")
        : std::runtime_error(message),
          connectionLost_(connectionLost),
          sqlState_(std::move(sqlState)) {}
    bool connectionLost() const { return connectionLost_; }
    const std::string& sqlState() const { return sqlState_; }

  private:
    bool connectionLost_;
    std::string sqlState_;
};

// The rows a statement gave back; columns by name (lower case, as the
// server folds unquoted names).
class PgRows {
  public:
    explicit PgRows(PGresult* result) : result_(result, PQclear) {}

    int size() const { return PQntuples(result_.get()); }
    std::optional<std::string> text(int row, const char* column) const;
    std::optional<long long> integer(int row, const char* column) const;
    std::optional<double> number(int row, const char* column) const;

  private:
    int column(const char* name) const;
    std::unique_ptr<PGresult, void (*)(PGresult*)> result_;
};

// One connection to a PostgreSQL server. Statements take their values as
// bound text parameters ($1, $2, ...; none is null unless given as such);
// nothing is ever written into the statement's text. Throws PgError.
class PgConnection {
  public:
    using Parameter = std::optional<std::string>;

    // Connects with libpq's parameters: `connection` is a URI, a keyword
    // string or "service=NAME"; `sslMode` (when not empty) overrides the
    // connection's own. Waits at most `connectTimeoutSeconds` for a server
    // that does not answer, unless the connection names its own timeout.
    PgConnection(const std::string& connection, const std::string& sslMode,
                 int connectTimeoutSeconds);

    PgRows run(const std::string& statement, const std::vector<Parameter>& parameters = {});
    void execute(const std::string& statements);  // no parameters, several statements

    // The socket to watch for notifications, and the channels' payloads
    // that have arrived (reads what the socket holds without waiting).
    int socket() const { return PQsocket(handle_.get()); }
    std::vector<std::string> takeNotifications(const std::string& channel);

    bool isBroken() const { return PQstatus(handle_.get()) != CONNECTION_OK; }
    // The role the connection logged in as.
    std::string userName() const;

  private:
    [[noreturn]] void fail(PGresult* result);
    std::unique_ptr<PGconn, void (*)(PGconn*)> handle_;
};

// A transaction: rolled back unless committed.
class PgTransaction {
  public:
    explicit PgTransaction(PgConnection& connection);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    void commit();

  private:
    PgConnection& connection_;
    bool open_ = true;
};

}  // namespace virelo
