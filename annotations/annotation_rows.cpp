#include "annotations/annotation_rows.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotations/sqlite_statement.h"

namespace virelo {

namespace {

// A stored number as a whole number from low to high: a real is rounded to
// the nearest, and a value beyond the range is held at its end, never
// wrapped round into an unrelated number (another program may have written
// 99999.7 or 2^40). What is no number (NaN, a text, a blob) reads as empty.
template <typename Column>
std::optional<std::int64_t> ClampedWhole(const SqliteStatement& row, Column column,
                                         std::int64_t low, std::int64_t high) {
    auto number = row.number(column);
    if (!number) {
        return std::nullopt;
    }
    if (const auto* whole = std::get_if<std::int64_t>(&*number)) {
        return std::clamp(*whole, low, high);
    }
    const double real = std::round(std::get<double>(*number));
    if (std::isnan(real)) {
        return std::nullopt;
    }
    if (real <= static_cast<double>(low)) {
        return low;
    }
    if (real >= static_cast<double>(high)) {
        return high;
    }
    return static_cast<std::int64_t>(real);
}

std::optional<std::int16_t> KnobPosition(const SqliteStatement& row, std::string_view column) {
    auto value = ClampedWhole(row, column, 0, kKnobMaximum);
    if (!value) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(*value);
}

std::optional<std::int32_t> RecordNumber(const SqliteStatement& row) {
    auto record = ClampedWhole(row, "NumeroRecord", std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max());
    if (!record) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*record);
}

}  // namespace

std::vector<MarkRow> ReadMarkRows(SqliteStatement& query) {
    std::vector<MarkRow> rows;
    std::optional<int> record, title, note;  // the columns' places, found at the first row
    bool placesFound = false;
    while (query.step()) {
        if (!placesFound) {
            placesFound = true;
            record = query.columnIndex("NumeroRecord");
            title = query.columnIndex("NomeFile");
            note = query.columnIndex("MarkNote");
        }
        // A row without a record number it can be found by (NULL, a text)
        // is no mark anyone could reach; it is left out.
        auto number = ClampedWhole(query, record, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
        if (!number) {
            continue;
        }
        MarkRow row;
        row.title = query.text(title).value_or("");
        row.record = static_cast<std::int32_t>(*number);
        row.note = query.text(note);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<MarkListRow> ReadMarkListRows(SqliteStatement& query) {
    std::vector<MarkListRow> rows;
    while (query.step()) {
        MarkListRow row;
        row.title = query.text("NomeFile").value_or("");
        row.record = RecordNumber(query);
        row.note = query.text("MarkNote");
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<RecordingInfoRow> ReadRecordingInfoRows(SqliteStatement& query) {
    std::vector<RecordingInfoRow> rows;
    while (query.step()) {
        RecordingInfoRow row;
        row.title = query.text("NomeFile").value_or("");
        row.note = query.text("RegNote");
        row.g1 = KnobPosition(query, "mG1");
        row.g2 = KnobPosition(query, "mG2");
        row.r1 = KnobPosition(query, "mR1");
        row.r2 = KnobPosition(query, "mR2");
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace virelo
