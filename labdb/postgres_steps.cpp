/*
 * Turns titles and numbers into the text that the store binds to its statements, and result
 * columns back into the types of its rows.
 */
#include "labdb/postgres_steps.h"

#include <cstdio>
#include <ctime>

#include "annotations/title_comparison.h"

namespace virelo::postgres_steps {

std::string KeyOf(std::string_view title) {
    std::optional<std::string> folded = FoldedTitle(title);
    // guarded returns this text as the failure without marking the server as unreachable.
    if (!folded)
        throw RefusedTitle(
            "il titolo della registrazione non è testo UTF-8: il database "
            "condiviso non può tenerlo");
    return *folded;
}

std::string Real(double value) {
    // The longest result, such as -1.7976931348623157e+308, has 24 characters.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::int32_t Record(const PgRows& rows, int row) {
    return static_cast<std::int32_t>(rows.integer(row, "numerorecord").value_or(0));
}

std::optional<std::int16_t> Knob(const PgRows& rows, int row, const char* column) {
    const std::optional<long long> value = rows.integer(row, column);
    // A knob that was never set stays empty and is not mistaken for 0.
    if (!value)
        return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

// Needs at least one row, as it reads row 0 unchecked.
NoteConflict LastChangeOf(const PgRows& rows) {
    NoteConflict change;
    change.changedBy = rows.text(0, "modificatoda").value_or("");
    if (const std::optional<double> epochSeconds = rows.number(0, "alle")) {
        const std::time_t when = static_cast<std::time_t>(*epochSeconds);
        std::tm local{};
        localtime_r(&when, &local);
        char text[8];
        std::strftime(text, sizeof text, "%H:%M", &local);
        change.changedAt = text;
    }
    return change;
}

}  // namespace virelo::postgres_steps
