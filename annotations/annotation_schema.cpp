/*
 * Reads which tables and columns an annotation file has and works out the SQL that would complete
 * it. ReadTableCatalogue takes a snapshot of the file, UpgradeStatements compares that snapshot
 * with the tables needed and returns text, and running the statements is left to the caller.
 * UpgradeStatements touches no connection, so its answer is only as fresh as the catalogue it is
 * given.
 */
#include "annotations/annotation_schema.h"

#include <algorithm>
#include <string_view>

#include "annotations/ascii_case.h"
#include "annotations/sqlite_connection.h"
#include "annotations/sqlite_error.h"
#include "annotations/sqlite_statement.h"
#include "annotations/title_key.h"

namespace virelo {

const char* const kCreateMarkerTable =
    "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER, MarkNote TEXT)";

const char* const kCreateRegInfoTableNomeFileFirst =
    "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, "
    "mG1 SMALLINT, mG2 SMALLINT, mR1 SMALLINT, mR2 SMALLINT)";

const char* const kCreateRegInfoTableRegNoteFirst =
    "CREATE TABLE RegInfo (RegNote TEXT, NomeFile VARCHAR(50), "
    "mG1 SMALLINT, mG2 SMALLINT, mR1 SMALLINT, mR2 SMALLINT)";

namespace {

// Doubles each quotation mark inside the name, as SQL asks: a table called a"b becomes "a""b" and
// stays one identifier in the SELECT.
std::string QuotedIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

// The result points into the catalogue, so it holds only while that catalogue lives unchanged.
const CatalogueTable* FindTable(const TableCatalogue& catalogue, std::string_view name) {
    auto found = std::find_if(catalogue.begin(), catalogue.end(), [&](const CatalogueTable& t) {
        return EqualsIgnoringAsciiCase(t.name, name);
    });
    return found == catalogue.end() ? nullptr : &*found;
}

bool HasColumn(const CatalogueTable& table, std::string_view column) {
    return std::any_of(table.columns.begin(), table.columns.end(),
                       [&](const std::string& c) { return EqualsIgnoringAsciiCase(c, column); });
}

std::vector<std::string> ColumnsOf(const SqliteConnection& connection, const std::string& table) {
    try {
        // The statement is never stepped: the column names come from the prepared SELECT, so a
        // table without rows gives them too.
        return SqliteStatement(connection, "SELECT * FROM " + QuotedIdentifier(table))
            .columnNames();
    } catch (const SqliteError&) {
        return {};
    }
}

}  // namespace

// IF NOT EXISTS goes by the name alone, so a different column list under the same name would leave
// an existing index as it was.
std::string CreateMarkerIndexStatement() {
    return std::string("CREATE INDEX IF NOT EXISTS marker_title_record_note ON marker (") +
           TitleKeyExpression() + ", NumeroRecord, NomeFile, MarkNote)";
}

const char* const kDropEarlierMarkerIndex = "DROP INDEX IF EXISTS marker_title_record";

// Unlike the table lookups, this compares the name exactly, case included.
bool HasIndex(const SqliteConnection& connection, const char* name) {
    SqliteStatement index(connection,
                          "SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = :name");
    index.bind(":name", name);
    return index.step();
}

TableCatalogue ReadTableCatalogue(const SqliteConnection& connection) {
    TableCatalogue catalogue;
    SqliteStatement entries(connection, "SELECT type, name FROM sqlite_schema ORDER BY rowid");
    while (entries.step()) {
        std::string type = entries.text("type").value_or("");
        std::string name = entries.text("name").value_or("");
        if (!EqualsIgnoringAsciiCase(type, "table") || AsciiLower(name).starts_with("sqlite_")) {
            continue;
        }
        catalogue.push_back({name, ColumnsOf(connection, name)});
    }
    return catalogue;
}

// Example: a RegInfo with NomeFile, RegNote, mG1 and mG2 beside a marker without MarkNote gives
// three statements, for mR1, mR2 and MarkNote. A missing NomeFile or NumeroRecord adds none.
std::vector<std::string> UpgradeStatements(const TableCatalogue& catalogue) {
    std::vector<std::string> statements;

    if (const CatalogueTable* regInfo = FindTable(catalogue, "RegInfo"); regInfo == nullptr) {
        statements.emplace_back(kCreateRegInfoTableRegNoteFirst);
    } else {
        if (!HasColumn(*regInfo, "RegNote")) {
            statements.emplace_back("alter table RegInfo ADD COLUMN RegNote TEXT");
        }
        for (const char* knob : {"mG1", "mG2", "mR1", "mR2"}) {
            if (!HasColumn(*regInfo, knob)) {
                statements.push_back(std::string("alter table RegInfo ADD COLUMN ") + knob +
                                     " integer");
            }
        }
    }

    if (const CatalogueTable* marker = FindTable(catalogue, "marker"); marker == nullptr) {
        statements.emplace_back(kCreateMarkerTable);
    } else if (!HasColumn(*marker, "MarkNote")) {
        statements.emplace_back("alter table marker ADD COLUMN MarkNote TEXT");
    }
    return statements;
}

}  // namespace virelo
