/*
 * Decides where the annotations are kept and puts that choice into words for messages.
 * ChosenDatabase gathers the environment variable and the two settings and hands them to
 * ChooseDatabase, which turns a non-empty text into a libpq connection, has libpq parse it, and
 * refuses what must not pass. DescribeServer parses a connection again through the same helper.
 * Nothing here opens a connection: a choice that comes back without failure has only been read,
 * not tried.
 */
#include "labdb/database_choice.h"

#include <libpq-fe.h>

#include <QString>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "common/user_settings.h"

namespace virelo {
namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// libpq's reading of a connection: keyword to value, those given only.
Result<std::map<std::string, std::string>> Parsed(const std::string& connection) {
    char* error = nullptr;
    // PQconninfoParse fills in only what the text itself gives: no defaults, no environment, no
    // look into the service file. The list is libpq's memory, hence the copy into a map before
    // PQconninfoFree.
    PQconninfoOption* options = PQconninfoParse(connection.c_str(), &error);
    if (!options) {
        // libpq's message may quote the text, which could hold a secret.
        PQfreemem(error);
        return Status::Failure(
            "la connessione al database delle annotazioni non è scritta bene: "
            "serve un URI postgresql://…, parametri chiave=valore o il nome "
            "di un servizio");
    }
    std::map<std::string, std::string> given;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val && *option->val != '\0')
            given[option->keyword] = option->val;
    }
    PQconninfoFree(options);
    return given;
}

}  // namespace

bool IsServerConnection(std::string_view text) {
    const auto startsWith = [&](std::string_view start) {
        return text.substr(0, start.size()) == start;
    };
    return startsWith("postgresql://") || startsWith("postgres://") ||
           text.find('=') != std::string_view::npos;
}

Result<DatabaseChoice> ChooseDatabase(std::string_view variable, std::string_view setting,
                                      std::string_view sslSetting) {
    DatabaseChoice choice;
    // The setting counts only when the variable is empty as given. A variable of blanks alone
    // still takes precedence, and is trimmed down to the SQLite default.
    const std::string text = Trimmed(variable.empty() ? setting : variable);
    if (text.empty())
        return choice;
    choice.kind = DatabaseChoice::Kind::Postgres;
    // A plain word such as "lab" becomes "service=lab". Blanks, quotes and backslashes have a
    // meaning in libpq's keyword syntax, so a name holding one could spill into further
    // parameters; it is refused instead.
    if (IsServerConnection(text))
        choice.connection = text;
    else if (text.find_first_of(" \t'\\") == std::string::npos)
        choice.connection = "service=" + text;
    else
        return Status::Failure("il nome del servizio del database delle annotazioni non è valido");
    Result<std::map<std::string, std::string>> given = Parsed(choice.connection);
    if (!given)
        return given.status();
    // This sees a password written in the connection, in a URI or as a keyword. One kept in the
    // service file does not show up here, since parsing does not open that file.
    if (given.value().count("password"))
        return Status::Failure(
            "la connessione al database delle annotazioni contiene una password: le password "
            "vanno nel file delle password di PostgreSQL (~/.pgpass) o nel file dei servizi "
            "(~/.pg_service.conf), mai nelle impostazioni del programma");
    choice.sslMode = Trimmed(sslSetting);
    static constexpr std::array kModes{"disable", "allow",     "prefer",
                                       "require", "verify-ca", "verify-full"};
    if (!choice.sslMode.empty() &&
        std::find(kModes.begin(), kModes.end(), choice.sslMode) == kModes.end())
        return Status::Failure("database-sslmode non valido: " + choice.sslMode +
                               " (disable, allow, prefer, require, verify-ca, verify-full)");
    return choice;
}

Result<DatabaseChoice> ChosenDatabase() {
    const char* variable = std::getenv(kDatabaseVariable);
    // getenv gives null for an unset variable, and a string_view must not be built from null. The
    // temporary strings live until the call returns, and the choice keeps its own copies.
    return ChooseDatabase(variable ? variable : "", LoadUserSetting(kDatabaseSetting).toStdString(),
                          LoadUserSetting(kDatabaseSslSetting).toStdString());
}

std::string DescribeServer(const std::string& connection) {
    Result<std::map<std::string, std::string>> given = Parsed(connection);
    if (!given)
        return "il database delle annotazioni";
    const auto value = [&](const char* keyword) {
        auto found = given.value().find(keyword);
        return found == given.value().end() ? std::string() : found->second;
    };
    std::string text = "il database delle annotazioni";
    if (!value("service").empty())
        text += " (servizio " + value("service") + ")";
    if (!value("dbname").empty())
        text += " " + value("dbname");
    const std::string host = value("host").empty() ? value("hostaddr") : value("host");
    if (!host.empty())
        text += " su " + host;
    if (!value("port").empty())
        text += ":" + value("port");
    return text;
}

}  // namespace virelo
