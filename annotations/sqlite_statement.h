#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace virelo {

class SqliteConnection;

// One prepared statement with named parameters (":title") bound to values,
// never pasted into its text. Columns of the current row are read by name,
// without regard to case, and a NULL reads as an empty optional, never as an
// empty text or 0. Every failure throws SqliteError. A statement must not
// outlive its connection.
class SqliteStatement {
  public:
    SqliteStatement(const SqliteConnection& connection, const std::string& sql);

    void bind(const char* parameter, std::string_view text);
    void bind(const char* parameter, std::int64_t value);
    void bind(const char* parameter, double value);

    // Advances to the next row: true when a row is ready, false when the
    // statement has finished.
    bool step();

    // Runs a statement that returns no rows to its end.
    void run();

    // Back to before the first Step, with every parameter unbound: ready to
    // run again without being prepared again.
    void reset();

    // The result's column names, in the order of the table or the query.
    const std::vector<std::string>& columnNames() const { return columnNames_; }

    // Values of the current row. A column the result does not have reads as
    // NULL.
    std::optional<std::string> text(std::string_view column) const;
    std::optional<std::int64_t> integer(std::string_view column) const;
    // The number a column holds: an integer exactly, a real as it is, and a
    // text only when the whole text is a number (where SQLite itself would
    // read other text as 0). NULL, a blob and other text read as empty.
    std::optional<std::variant<std::int64_t, double>> number(std::string_view column) const;

    // The same by the column's place (from ColumnIndex, looked up once for
    // many rows; read it again after the first Step, which may prepare the
    // statement again). No place reads as NULL.
    std::optional<int> columnIndex(std::string_view column) const;
    std::optional<std::string> text(std::optional<int> index) const;
    std::optional<std::variant<std::int64_t, double>> number(std::optional<int> index) const;

  private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };

    int parameterIndex(const char* parameter) const;
    [[noreturn]] void Fail(int resultCode) const;

    void readColumnNames();

    const SqliteConnection& connection_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    std::vector<std::string> columnNames_;
    // A statement run again after another program changed the schema is
    // prepared again by SQLite, its columns perhaps with it: they are read
    // again at its first row.
    bool atFirstRow_ = true;
};

}  // namespace virelo
