#pragma once

#include <string>
#include <string_view>

#include "common/status.h"

namespace virelo {

// Where the annotations are kept: the SQLite file in the program's folder
// (the default), or a PostgreSQL database a lab shares.
struct DatabaseChoice {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    // For PostgreSQL: libpq's connection, a URI ("postgresql:///virelo?host=
    // /run/lab"), keywords ("dbname=virelo host=db") or "service=NAME".
    std::string connection;
    // libpq's sslmode; empty: libpq's default ("prefer"), unless the
    // connection names its own.
    std::string sslMode;
};

constexpr const char* kDatabaseVariable = "VIRELO_DATABASE";
constexpr const char* kDatabaseSetting = "database";
constexpr const char* kDatabaseSslSetting = "database-sslmode";

// The choice from the environment variable VIRELO_DATABASE (first) or the
// `database` setting, and the `database-sslmode` setting: empty is the
// SQLite file; "postgresql://…" or "postgres://…" a URI; text with "=" libpq
// keywords; a plain word a service of libpq's service file. Refused, with a
// message: a connection that holds a password (passwords belong in libpq's
// password or service file, never in the program's settings nor in the
// environment of its processes), one libpq cannot read, an sslmode libpq
// does not know.
Result<DatabaseChoice> ChooseDatabase(std::string_view variable, std::string_view setting,
                                      std::string_view sslSetting);

// Whether text is written as a server's connection (a URI, or libpq
// keywords such as service=NAME) rather than a plain word.
bool IsServerConnection(std::string_view text);

// The same, from the environment and the user's settings file.
Result<DatabaseChoice> ChosenDatabase();

// The server and the database a connection names, for messages: "il
// database virelo su /run/lab" — never a password nor the whole text.
std::string DescribeServer(const std::string& connection);

}  // namespace virelo
