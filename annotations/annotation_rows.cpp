#include "annotations/annotation_rows.h"

#include "annotations/sqlite_statement.h"

namespace virelo {

namespace {

std::optional<std::int16_t> SmallInteger(const SqliteStatement& row, std::string_view column) {
    std::optional<std::int64_t> value = row.Integer(column);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*value);
}

}  // namespace

std::vector<MarkRow> ReadMarkRows(SqliteStatement& query) {
    std::vector<MarkRow> rows;
    while (query.Step()) {
        MarkRow row;
        row.title = query.Text("NomeFile").value_or("");
        row.record = static_cast<std::int32_t>(query.Integer("NumeroRecord").value_or(0));
        row.note = query.Text("MarkNote");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<RecordingInfoRow> ReadRecordingInfoRows(SqliteStatement& query) {
    std::vector<RecordingInfoRow> rows;
    while (query.Step()) {
        RecordingInfoRow row;
        row.title = query.Text("NomeFile").value_or("");
        row.note = query.Text("RegNote");
        row.g1 = SmallInteger(query, "mG1");
        row.g2 = SmallInteger(query, "mG2");
        row.r1 = SmallInteger(query, "mR1");
        row.r2 = SmallInteger(query, "mR2");
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace virelo
