// The operations on table `eventi`, the electrical events kept as marks of
// their own kind. The table is made with the first events stored.

#include "annotations/annotation_db.h"
#include "annotations/guarded.h"
#include "annotations/sqlite_connection.h"
#include "annotations/sqlite_statement.h"
#include "annotations/title_match.h"

namespace virelo {
namespace {

// IF NOT EXISTS lets replaceEventMarks run this before each store of events; a table already there
// keeps its rows and columns.
const char* const kCreateEventTable =
    "CREATE TABLE IF NOT EXISTS eventi (NomeFile VARCHAR(50), NumeroRecord INTEGER, "
    "Canale INTEGER, Tipo TEXT, Inizio REAL, Picco REAL, Ampiezza REAL, Salita REAL, "
    "Semiampiezza REAL)";

// SQLite types each value rather than the column, so a time may come back as an integer, for
// instance 2 instead of 2.0. Both kinds are accepted, and a cell that holds no number reads as 0.
double Real(const SqliteStatement& query, const char* column) {
    const auto number = query.number(column);
    if (!number)
        return 0;
    if (const auto* whole = std::get_if<std::int64_t>(&*number))
        return static_cast<double>(*whole);
    return std::get<double>(*number);
}

}  // namespace

bool AnnotationDb::hasEventTable() {
    SqliteStatement query(
        connection(), "SELECT name FROM sqlite_schema WHERE type = 'table' AND name = 'eventi'");
    return query.step();
}

Status AnnotationDb::replaceEventMarks(std::string_view title,
                                       const std::vector<EventMarkRow>& events) {
    return Guarded(path_, [&] {
        // With no events and no table there is nothing to clear, so the file is left without one.
        // With no events but a table, the work goes on and the title's old rows are deleted.
        if (events.empty() && !hasEventTable())
            return;
        connection().execute(kCreateEventTable);
        // The delete and the inserts share one transaction, committed after the last insert, so
        // another connection sees the old set or the complete new one, never a title with half its
        // events.
        SqliteTransaction transaction(connection());
        TitleMatch match(title);
        SqliteStatement remove(connection(), "DELETE FROM eventi WHERE " + match.condition());
        match.bind(remove);
        remove.run();
        SqliteStatement insert(connection(),
                               "INSERT INTO eventi (NomeFile, NumeroRecord, Canale, Tipo, Inizio, "
                               "Picco, Ampiezza, Salita, Semiampiezza) VALUES (:title, :record, "
                               ":channel, :kind, :onset, :peak, :amplitude, :rise, :width)");
        for (const EventMarkRow& event : events) {
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            // On the first pass the reset changes nothing.
            insert.reset();
            insert.bind(":title", title);
            insert.bind(":record", event.record);
            insert.bind(":channel", std::int64_t{event.channel});
            insert.bind(":kind", std::string_view(event.kind));
            insert.bind(":onset", event.onsetSeconds);
            insert.bind(":peak", event.peakSeconds);
            insert.bind(":amplitude", event.amplitudeVolts);
            insert.bind(":rise", event.riseSeconds);
            insert.bind(":width", event.halfWidthSeconds);
            insert.run();
        }
        transaction.commit();
    });
}

Result<std::vector<EventMarkRow>> AnnotationDb::listEventMarks(std::string_view title) {
    return Guarded(path_, [&] {
        std::vector<EventMarkRow> events;
        // Without this look, a file that never stored events would fail with a missing table
        // instead of giving an empty list.
        if (!hasEventTable())
            return events;
        TitleMatch match(title);
        // The channel settles the order of events with the same onset, so channel 1 comes before
        // channel 2.
        SqliteStatement query(connection(), "SELECT * FROM eventi WHERE " + match.condition() +
                                                " ORDER BY Inizio, Canale");
        match.bind(query);
        while (query.step()) {
            EventMarkRow event;
            // Empty cells become 0 or empty text, and the row is still listed. A channel of 0
            // therefore marks a row without a usable channel number, as real channels begin at 1.
            event.record = query.integer("NumeroRecord").value_or(0);
            event.channel = static_cast<std::int32_t>(query.integer("Canale").value_or(0));
            event.kind = query.text("Tipo").value_or("");
            event.onsetSeconds = Real(query, "Inizio");
            event.peakSeconds = Real(query, "Picco");
            event.amplitudeVolts = Real(query, "Ampiezza");
            event.riseSeconds = Real(query, "Salita");
            event.halfWidthSeconds = Real(query, "Semiampiezza");
            events.push_back(std::move(event));
        }
        return events;
    });
}

}  // namespace virelo
