/*
 * Wraps libpq so that results, connections and transactions free themselves and failures arrive as
 * PgError. A statement goes through run, with bound values and rows handed back in PgRows, or
 * through execute, for plain text; both send a bad result to fail, which sorts a lost connection
 * from a refusal. PgTransaction is built on execute and needs its connection to outlive it.
 */
#include "labdb/pg_connection.h"

#include <string>

namespace virelo {
namespace {

// Installed in place of libpq's default processor, which prints the server's notices to stderr.
void IgnoreNotice(void*, const char*) {}

std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Whether the parsed connection names the keyword itself.
bool Names(const std::string& connection, const char* keyword) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    PQfreemem(error);
    bool named = false;
    // A text libpq cannot parse gives a null list, so the loop does not run and the answer is
    // false; PQconnectdbParams then reports the error itself.
    for (PQconninfoOption* option = options; option && option->keyword; ++option)
        named = named ||
                (std::string(option->keyword) == keyword && option->val && *option->val != '\0');
    PQconninfoFree(options);
    return named;
}

}  // namespace

std::optional<std::string> PgRows::text(int row, const char* name) const {
    const int index = column(name);
    // PQgetvalue returns an empty string for a null, so only this test keeps a null apart from an
    // empty text.
    if (PQgetisnull(result_.get(), row, index))
        return std::nullopt;
    return std::string(PQgetvalue(result_.get(), row, index),
                       static_cast<std::size_t>(PQgetlength(result_.get(), row, index)));
}

std::optional<long long> PgRows::integer(int row, const char* name) const {
    const std::optional<std::string> value = text(row, name);
    if (!value)
        return std::nullopt;
    return std::stoll(*value);
}

std::optional<double> PgRows::number(int row, const char* name) const {
    const std::optional<std::string> value = text(row, name);
    if (!value)
        return std::nullopt;
    return std::stod(*value);
}

int PgRows::column(const char* name) const {
    const int index = PQfnumber(result_.get(), name);
    if (index < 0)
        throw PgError(std::string("colonna mancante: ") + name, false);
    return index;
}

PgConnection::PgConnection(const std::string& connection, const std::string& sslMode,
                           int connectTimeoutSeconds)
    : handle_(nullptr, PQfinish) {
    // The parameter arrays hold bare pointers, so this string must live until PQconnectdbParams
    // returns.
    const std::string timeout = std::to_string(connectTimeoutSeconds);
    std::vector<const char*> keywords{"dbname", "fallback_application_name"};
    std::vector<const char*> values{connection.c_str(), "virelo4"};
    // Order matters: with dbname expanded as a connection string, a later keyword overrides the
    // same one inside it. sslmode therefore comes after dbname, and connect_timeout is added only
    // when the connection does not name its own.
    if (!sslMode.empty()) {
        keywords.push_back("sslmode");
        values.push_back(sslMode.c_str());
    }
    if (!Names(connection, "connect_timeout")) {
        keywords.push_back("connect_timeout");
        values.push_back(timeout.c_str());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    // The final 1 asks libpq to expand dbname, which is how a whole URI or "service=NAME" can be
    // passed there.
    handle_.reset(PQconnectdbParams(keywords.data(), values.data(), 1));
    // libpq returns null only when it cannot allocate the handle; a failed connection still gives
    // a handle, which carries the message.
    if (!handle_)
        throw PgError("memoria esaurita", true);
    if (PQstatus(handle_.get()) != CONNECTION_OK)
        throw PgError(Trimmed(PQerrorMessage(handle_.get())), true);
    PQsetNoticeProcessor(handle_.get(), IgnoreNotice, nullptr);
}

PgRows PgConnection::run(const std::string& statement, const std::vector<Parameter>& parameters) {
    std::vector<const char*> values;
    values.reserve(parameters.size());
    for (const Parameter& parameter : parameters)
        values.push_back(parameter ? parameter->c_str() : nullptr);
    // The null types leave it to the server to infer each parameter's type, a null value pointer
    // is sent as SQL NULL, and the last 0 asks for results as text, which integer and number then
    // parse.
    PGresult* result =
        PQexecParams(handle_.get(), statement.c_str(), static_cast<int>(values.size()), nullptr,
                     values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    return PgRows(result);
}

void PgConnection::execute(const std::string& statements) {
    PGresult* result = PQexec(handle_.get(), statements.c_str());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(result);
    PQclear(result);
}

void PgConnection::fail(PGresult* result) {
    std::string message = Trimmed(result ? PQresultErrorMessage(result) : nullptr);
    if (message.empty())
        message = Trimmed(PQerrorMessage(handle_.get()));
    // The SQLSTATE points into the result, so it is copied before PQclear frees it.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    std::string sqlState = state ? state : "";
    PQclear(result);
    // Class 08 is a connection exception, and codes beginning with 57P include a server shutting
    // down: 57P01 counts as lost, while 23505, a duplicate key, does not unless the connection
    // itself is broken.
    const bool lost = isBroken() || sqlState.rfind("08", 0) == 0 || sqlState.rfind("57P", 0) == 0;
    throw PgError(message, lost, sqlState);
}

std::vector<std::string> PgConnection::takeNotifications(const std::string& channel) {
    std::vector<std::string> payloads;
    if (!PQconsumeInput(handle_.get()))
        throw PgError(Trimmed(PQerrorMessage(handle_.get())), true);
    // PQnotifies hands over one queued notification at a time. Those on other channels are taken
    // off the queue and dropped too, so a second call for another channel would not find them.
    while (PGnotify* notice = PQnotifies(handle_.get())) {
        if (channel == notice->relname)
            payloads.emplace_back(notice->extra);
        PQfreemem(notice);
    }
    return payloads;
}

std::string PgConnection::userName() const {
    const char* user = PQuser(handle_.get());
    return user ? user : "";
}

PgTransaction::PgTransaction(PgConnection& connection) : connection_(connection) {
    connection_.execute("BEGIN");
}

PgTransaction::~PgTransaction() {
    // A destructor must not throw, so a failed rollback is swallowed. On a broken connection there
    // is nothing to send: the server drops the open transaction by itself.
    if (open_ && !connection_.isBroken()) {
        try {
            connection_.execute("ROLLBACK");
        } catch (const PgError&) {
        }
    }
}

void PgTransaction::commit() {
    connection_.execute("COMMIT");
    // Reached only if COMMIT did not throw; otherwise open_ stays true and the destructor still
    // tries to roll back.
    open_ = false;
}

}  // namespace virelo
