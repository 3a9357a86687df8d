/*
 * Wraps one prepared SQLite statement: parameters are bound by name, step moves through the rows,
 * and the readers fetch columns of the current row by name or index. Names are resolved against
 * columnNames_, which is filled on preparing and again at the first row of a run. The readers are
 * meant for use after step has returned true. A failed call throws through Fail, which takes its
 * message from the connection, so it must come before another call on that connection.
 */
#include "annotations/sqlite_statement.h"

#include <sqlite3.h>

#include <charconv>

#include "annotations/ascii_case.h"
#include "annotations/sqlite_connection.h"
#include "annotations/sqlite_error.h"

namespace virelo {

void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// Only the first statement in sql is compiled, since the pointer to the remaining text is not
// asked for.
SqliteStatement::SqliteStatement(const SqliteConnection& connection, const std::string& sql)
    : connection_(connection) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(connection_.handle(), sql.c_str(), static_cast<int>(sql.size()),
                                &raw, nullptr);
    statement_.reset(raw);
    if (rc != SQLITE_OK) {
        Fail(rc);
    }
    readColumnNames();
}

void SqliteStatement::readColumnNames() {
    sqlite3_stmt* raw = statement_.get();
    const int count = sqlite3_column_count(raw);
    columnNames_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(raw, i);
        columnNames_[static_cast<size_t>(i)] = name != nullptr ? name : "";
    }
}

// SQLite numbers parameters from 1 and answers 0 for an unknown name, so a misspelt name throws
// here instead of leaving a parameter NULL.
int SqliteStatement::parameterIndex(const char* parameter) const {
    int index = sqlite3_bind_parameter_index(statement_.get(), parameter);
    if (index == 0) {
        throw SqliteError(SQLITE_RANGE, std::string("no parameter ") + parameter);
    }
    return index;
}

void SqliteStatement::bind(const char* parameter, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // before the statement runs.
    int rc = sqlite3_bind_text64(statement_.get(), parameterIndex(parameter), text.data(),
                                 text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) {
        Fail(rc);
    }
}

void SqliteStatement::bind(const char* parameter, std::int64_t value) {
    int rc = sqlite3_bind_int64(statement_.get(), parameterIndex(parameter), value);
    if (rc != SQLITE_OK) {
        Fail(rc);
    }
}

void SqliteStatement::bind(const char* parameter, double value) {
    int rc = sqlite3_bind_double(statement_.get(), parameterIndex(parameter), value);
    if (rc != SQLITE_OK) {
        Fail(rc);
    }
}

bool SqliteStatement::step() {
    int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        // sqlite3_step may have prepared the statement again by itself, so an index found before
        // this point can name another column now.
        if (atFirstRow_) {
            atFirstRow_ = false;
            readColumnNames();
        }
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    Fail(rc);
}

void SqliteStatement::run() {
    while (step()) {
    }
}

void SqliteStatement::reset() {
    // The result code is that of the last step, already reported.
    sqlite3_reset(statement_.get());
    // sqlite3_reset keeps the bound values; without this a value from the previous use could slip
    // into the next.
    sqlite3_clear_bindings(statement_.get());
    atFirstRow_ = true;
}

// When several result columns share a name, the first one is found.
std::optional<int> SqliteStatement::columnIndex(std::string_view column) const {
    for (size_t i = 0; i < columnNames_.size(); ++i) {
        if (EqualsIgnoringAsciiCase(columnNames_[i], column)) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::optional<std::string> SqliteStatement::text(std::string_view column) const {
    return text(columnIndex(column));
}

std::optional<std::string> SqliteStatement::text(std::optional<int> index) const {
    if (!index || sqlite3_column_type(statement_.get(), *index) == SQLITE_NULL) {
        return std::nullopt;
    }
    // The text is fetched before its length, because this call may convert the value to UTF-8 and
    // the byte count has to be that of the converted form. Taking the length also keeps any zero
    // bytes inside the text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), *index));
    int length = sqlite3_column_bytes(statement_.get(), *index);
    return std::string(text != nullptr ? text : "", static_cast<size_t>(length));
}

// Leaves conversion to SQLite, unlike number: a text such as "abc" reads as 0 here, and a real
// loses its fraction.
std::optional<std::int64_t> SqliteStatement::integer(std::string_view column) const {
    std::optional<int> index = columnIndex(column);
    if (!index || sqlite3_column_type(statement_.get(), *index) == SQLITE_NULL) {
        return std::nullopt;
    }
    return sqlite3_column_int64(statement_.get(), *index);
}

std::optional<std::variant<std::int64_t, double>> SqliteStatement::number(
    std::string_view column) const {
    return number(columnIndex(column));
}

std::optional<std::variant<std::int64_t, double>> SqliteStatement::number(
    std::optional<int> index) const {
    if (!index)
        return std::nullopt;
    switch (sqlite3_column_type(statement_.get(), *index)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(statement_.get(), *index);
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement_.get(), *index);
        case SQLITE_TEXT: {
            const std::string digits = text(index).value_or("");
            const char* first = digits.data();
            const char* last = digits.data() + digits.size();
            std::int64_t whole = 0;
            // The whole text has to be used up: "12" gives 12, while "1.5" stops at the point and
            // is tried as a double below. A whole number too large for 64 bits also goes on to the
            // double, where it may be rounded. "12abc" fails both and reads as empty.
            if (auto [end, error] = std::from_chars(first, last, whole);
                error == std::errc() && end == last && !digits.empty()) {
                return whole;
            }
            double real = 0;
            if (auto [end, error] = std::from_chars(first, last, real);
                error == std::errc() && end == last && !digits.empty()) {
                return real;
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// Keeps the low byte, the primary code, so that callers can compare with SQLITE_BUSY and the like:
// 517 (SQLITE_BUSY_SNAPSHOT) becomes 5.
void SqliteStatement::Fail(int resultCode) const {
    throw SqliteError(resultCode & 0xff, sqlite3_errmsg(connection_.handle()));
}

}  // namespace virelo
