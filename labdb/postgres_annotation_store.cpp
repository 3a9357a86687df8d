#include "labdb/postgres_annotation_store.h"

#include <cstdio>
#include <ctime>
#include <exception>
#include <type_traits>
#include <utility>

#include "annotations/title_comparison.h"
#include "labdb/database_choice.h"
#include "labdb/postgres_schema.h"

namespace virelo {
namespace {

using Parameter = PgConnection::Parameter;

// A refusal before anything reaches the server.
class RefusedTitle : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string KeyOf(std::string_view title) {
    std::optional<std::string> folded = FoldedTitle(title);
    if (!folded)
        throw RefusedTitle(
            "il titolo della registrazione non è testo UTF-8: il database "
            "condiviso non può tenerlo");
    return *folded;
}

template <typename Integer>
requires std::is_integral_v<Integer> std::string Whole(Integer value) {
    return std::to_string(value);
}

std::string Real(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// "hh:mm" in local time, from seconds since 1970 as the server gives them.
std::string LocalClock(const std::optional<double>& epochSeconds) {
    if (!epochSeconds)
        return "";
    const std::time_t when = static_cast<std::time_t>(*epochSeconds);
    std::tm local{};
    localtime_r(&when, &local);
    char text[8];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

std::int32_t Record(const PgRows& rows, int row) {
    return static_cast<std::int32_t>(rows.integer(row, "numerorecord").value_or(0));
}

std::optional<std::int16_t> Knob(const PgRows& rows, int row, const char* column) {
    const std::optional<long long> value = rows.integer(row, column);
    if (!value)
        return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

// The folded title and the four knobs, the title as given first when asked.
std::vector<Parameter> KnobParameters(std::string_view title, const KnobSettings& knobs,
                                      bool withTitle) {
    std::vector<Parameter> parameters;
    if (withTitle)
        parameters.emplace_back(std::string(title));
    parameters.emplace_back(KeyOf(title));
    for (std::int16_t knob : {knobs.g1, knobs.g2, knobs.r1, knobs.r2})
        parameters.emplace_back(Whole(knob));
    return parameters;
}

}  // namespace

PostgresAnnotationStore::PostgresAnnotationStore(std::string connection, std::string sslMode)
    : connection_(std::move(connection)),
      sslMode_(std::move(sslMode)),
      description_(DescribeServer(connection_)) {}

PostgresAnnotationStore::~PostgresAnnotationStore() = default;

void PostgresAnnotationStore::announce(const std::string& key) {
    if (!announcer_)
        announcer_ = std::make_unique<ChangeAnnouncer>(connection_, sslMode_, kChangeChannel);
    announcer_->announce(key);
}

template <typename Body>
auto PostgresAnnotationStore::guarded(Body&& body) {
    using Value = std::invoke_result_t<Body>;
    using Outcome = std::conditional_t<std::is_void_v<Value>, Status, Result<Value>>;
    lastUnreachable_ = false;
    try {
        if constexpr (std::is_void_v<Value>) {
            body();
            return Status();
        } else {
            return Outcome(body());
        }
    } catch (const PgError& error) {
        if (error.connectionLost() || (open_ && open_->isBroken())) {
            open_.reset();
            lastUnreachable_ = true;
            return Outcome(Status::Failure(description_ + " non risponde: " + error.what()));
        }
        return Outcome(Status::Failure(description_ + ": " + error.what()));
    } catch (const RefusedTitle& refused) {
        return Outcome(Status::Failure(refused.what()));
    } catch (const std::exception& error) {
        return Outcome(Status::Failure(description_ + ": " + error.what()));
    }
}

PgConnection& PostgresAnnotationStore::connection() {
    if (open_ && open_->isBroken())
        open_.reset();
    if (!open_) {
        open_.emplace(connection_, sslMode_, kConnectTimeoutSeconds);
        if (!schemaReady_) {
            try {
                PreparePostgresSchema(*open_);
            } catch (...) {
                open_.reset();
                throw;
            }
            schemaReady_ = true;
        }
    }
    return *open_;
}

Status PostgresAnnotationStore::openAnnotationDb() {
    open_.reset();
    return guarded([&] { connection(); });
}

Status PostgresAnnotationStore::checkAnnotationDb() {
    return guarded([&] {
        PgConnection& server = connection();
        PreparePostgresSchema(server);
    });
}

void PostgresAnnotationStore::release() {
    open_.reset();
}

std::vector<MarkRow> PostgresAnnotationStore::markRows(const std::string& condition,
                                                       std::string_view title,
                                                       std::vector<Parameter> more) {
    std::vector<Parameter> parameters{KeyOf(title)};
    for (Parameter& parameter : more)
        parameters.push_back(std::move(parameter));
    PgRows rows = connection().run(
        "SELECT NomeFile, NumeroRecord, MarkNote FROM marker WHERE Chiave = $1" + condition,
        parameters);
    std::vector<MarkRow> marks;
    for (int row = 0; row < rows.size(); ++row)
        marks.push_back({rows.text(row, "nomefile").value_or(""), Record(rows, row),
                         rows.text(row, "marknote")});
    return marks;
}

Result<std::vector<MarkRow>> PostgresAnnotationStore::findMark(std::string_view title,
                                                               std::int32_t record) {
    return guarded([&] { return markRows(" AND NumeroRecord = $2", title, {Whole(record)}); });
}

Status PostgresAnnotationStore::addMark(std::string_view title, std::int32_t record) {
    return guarded([&] {
        connection().run(
            "INSERT INTO marker (NomeFile, Chiave, NumeroRecord) VALUES ($1, $2, $3)"
            " ON CONFLICT DO NOTHING",
            {std::string(title), KeyOf(title), Whole(record)});
        announce(KeyOf(title));
    });
}

Result<bool> PostgresAnnotationStore::placeMark(std::string_view title, std::int32_t record) {
    return guarded([&] {
        PgRows added = connection().run(
            "INSERT INTO marker (NomeFile, Chiave, NumeroRecord) VALUES ($1, $2, $3)"
            " ON CONFLICT DO NOTHING RETURNING 1 AS added",
            {std::string(title), KeyOf(title), Whole(record)});
        if (added.size() == 0)
            return false;
        announce(KeyOf(title));
        return true;
    });
}

Status PostgresAnnotationStore::setMarkNote(std::string_view title, std::int32_t record,
                                            std::string_view text) {
    return guarded([&] {
        connection().run(
            "UPDATE marker SET MarkNote = $3, ModificatoDa = session_user, ModificatoAlle = now()"
            " WHERE Chiave = $1 AND NumeroRecord = $2",
            {KeyOf(title), Whole(record), std::string(text)});
        announce(KeyOf(title));
    });
}

Result<std::optional<NoteConflict>> PostgresAnnotationStore::setMarkNoteIfUnchanged(
    std::string_view title, std::int32_t record, const std::optional<std::string>& expected,
    std::string_view text) {
    return guarded([&]() -> std::optional<NoteConflict> {
        const std::string key = KeyOf(title);
        PgRows stored = connection().run(
            "UPDATE marker SET MarkNote = $3, ModificatoDa = session_user, ModificatoAlle = now()"
            " WHERE Chiave = $1 AND NumeroRecord = $2 AND MarkNote IS NOT DISTINCT FROM $4"
            " RETURNING 1 AS stored",
            {key, Whole(record), std::string(text), expected});
        if (stored.size() > 0) {
            announce(key);
            return std::nullopt;
        }
        PgRows other = connection().run(
            "SELECT ModificatoDa, extract(epoch FROM ModificatoAlle) AS alle FROM marker"
            " WHERE Chiave = $1 AND NumeroRecord = $2",
            {key, Whole(record)});
        if (other.size() == 0)
            return std::nullopt;  // the mark is gone: nothing to store it on
        return NoteConflict{other.text(0, "modificatoda").value_or(""),
                            LocalClock(other.number(0, "alle"))};
    });
}

Status PostgresAnnotationStore::deleteMark(std::string_view title, std::int32_t record) {
    return guarded([&] {
        connection().run("DELETE FROM marker WHERE Chiave = $1 AND NumeroRecord = $2",
                         {KeyOf(title), Whole(record)});
        announce(KeyOf(title));
    });
}

Status PostgresAnnotationStore::deleteAllMarks(std::string_view title) {
    return guarded([&] {
        connection().run("DELETE FROM marker WHERE Chiave = $1", {KeyOf(title)});
        announce(KeyOf(title));
    });
}

Result<std::vector<MarkListRow>> PostgresAnnotationStore::listMarks(std::string_view title) {
    return guarded([&] {
        std::vector<MarkListRow> list;
        for (MarkRow& mark : markRows(" ORDER BY NumeroRecord", title, {}))
            list.push_back({std::move(mark.title), mark.record, std::move(mark.note)});
        return list;
    });
}

Result<std::vector<MarkRow>> PostgresAnnotationStore::previousMark(std::string_view title,
                                                                   std::int32_t record) {
    return guarded([&] {
        return markRows(" AND NumeroRecord < $2 ORDER BY NumeroRecord DESC", title,
                        {Whole(record)});
    });
}

Result<std::vector<MarkRow>> PostgresAnnotationStore::nextMark(std::string_view title,
                                                               std::int32_t record) {
    return guarded([&] {
        return markRows(" AND NumeroRecord > $2 ORDER BY NumeroRecord", title, {Whole(record)});
    });
}

Result<std::vector<MarkRow>> PostgresAnnotationStore::marksBetween(std::string_view title,
                                                                   std::int32_t first,
                                                                   std::int32_t last) {
    return guarded([&] {
        return markRows(" AND NumeroRecord BETWEEN $2 AND $3 ORDER BY NumeroRecord", title,
                        {Whole(first), Whole(last)});
    });
}

Status PostgresAnnotationStore::addGap(std::string_view title, const GapRow& gap) {
    return guarded([&] {
        connection().run(
            "INSERT INTO lacune (NomeFile, Chiave, NumeroRecord, Posizione, CampioniMancanti,"
            " Inizio, Fine) VALUES ($1, $2, $3, $4, $5, $6, $7)",
            {std::string(title), KeyOf(title), Whole(gap.record), Whole(gap.position),
             Whole(gap.missingSamples), gap.start, gap.end});
        announce(KeyOf(title));
    });
}

Result<std::vector<GapRow>> PostgresAnnotationStore::listGaps(std::string_view title) {
    return guarded([&] {
        PgRows rows = connection().run(
            "SELECT * FROM lacune WHERE Chiave = $1 ORDER BY NumeroRecord, Posizione",
            {KeyOf(title)});
        std::vector<GapRow> gaps;
        for (int row = 0; row < rows.size(); ++row) {
            GapRow gap;
            gap.record = rows.integer(row, "numerorecord").value_or(0);
            gap.position = static_cast<std::int32_t>(rows.integer(row, "posizione").value_or(0));
            gap.missingSamples = rows.integer(row, "campionimancanti").value_or(0);
            gap.start = rows.text(row, "inizio").value_or("");
            gap.end = rows.text(row, "fine").value_or("");
            gaps.push_back(std::move(gap));
        }
        return gaps;
    });
}

Status PostgresAnnotationStore::deleteGaps(std::string_view title) {
    return guarded([&] {
        connection().run("DELETE FROM lacune WHERE Chiave = $1", {KeyOf(title)});
        announce(KeyOf(title));
    });
}

Status PostgresAnnotationStore::replaceEventMarks(std::string_view title,
                                                  const std::vector<EventMarkRow>& events) {
    return guarded([&] {
        const std::string key = KeyOf(title);
        PgConnection& server = connection();
        PgTransaction transaction(server);
        server.run("DELETE FROM eventi WHERE Chiave = $1", {key});
        for (const EventMarkRow& event : events)
            server.run(
                "INSERT INTO eventi (NomeFile, Chiave, NumeroRecord, Canale, Tipo, Inizio, Picco,"
                " Ampiezza, Salita, Semiampiezza) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
                {std::string(title), key, Whole(event.record), Whole(event.channel), event.kind,
                 Real(event.onsetSeconds), Real(event.peakSeconds), Real(event.amplitudeVolts),
                 Real(event.riseSeconds), Real(event.halfWidthSeconds)});
        transaction.commit();
        announce(key);
    });
}

Result<std::vector<EventMarkRow>> PostgresAnnotationStore::listEventMarks(std::string_view title) {
    return guarded([&] {
        PgRows rows = connection().run(
            "SELECT * FROM eventi WHERE Chiave = $1 ORDER BY Inizio, Canale", {KeyOf(title)});
        std::vector<EventMarkRow> events;
        for (int row = 0; row < rows.size(); ++row) {
            EventMarkRow event;
            event.record = rows.integer(row, "numerorecord").value_or(0);
            event.channel = static_cast<std::int32_t>(rows.integer(row, "canale").value_or(1));
            event.kind = rows.text(row, "tipo").value_or("");
            event.onsetSeconds = rows.number(row, "inizio").value_or(0);
            event.peakSeconds = rows.number(row, "picco").value_or(0);
            event.amplitudeVolts = rows.number(row, "ampiezza").value_or(0);
            event.riseSeconds = rows.number(row, "salita").value_or(0);
            event.halfWidthSeconds = rows.number(row, "semiampiezza").value_or(0);
            events.push_back(std::move(event));
        }
        return events;
    });
}

Result<std::vector<RecordingInfoRow>> PostgresAnnotationStore::findRecordingInfo(
    std::string_view title) {
    return guarded([&] {
        PgRows rows = connection().run("SELECT * FROM RegInfo WHERE Chiave = $1", {KeyOf(title)});
        std::vector<RecordingInfoRow> info;
        for (int row = 0; row < rows.size(); ++row)
            info.push_back({rows.text(row, "nomefile").value_or(""), rows.text(row, "regnote"),
                            Knob(rows, row, "mg1"), Knob(rows, row, "mg2"), Knob(rows, row, "mr1"),
                            Knob(rows, row, "mr2")});
        return info;
    });
}

// Adding where another user has just added the row stores into that row.
Status PostgresAnnotationStore::addRecordingNote(std::string_view title, std::string_view text) {
    return guarded([&] {
        connection().run(
            "INSERT INTO RegInfo (NomeFile, Chiave, RegNote) VALUES ($1, $2, $3)"
            " ON CONFLICT (Chiave) DO UPDATE SET RegNote = EXCLUDED.RegNote,"
            " ModificatoDa = session_user, ModificatoAlle = now()",
            {std::string(title), KeyOf(title), std::string(text)});
        announce(KeyOf(title));
    });
}

Status PostgresAnnotationStore::setRecordingNote(std::string_view title, std::string_view text) {
    return guarded([&] {
        connection().run(
            "UPDATE RegInfo SET RegNote = $2, ModificatoDa = session_user, ModificatoAlle = now()"
            " WHERE Chiave = $1",
            {KeyOf(title), std::string(text)});
        announce(KeyOf(title));
    });
}

Status PostgresAnnotationStore::addKnobSettings(std::string_view title, const KnobSettings& knobs) {
    return guarded([&] {
        connection().run(
            "INSERT INTO RegInfo (NomeFile, Chiave, mG1, mG2, mR1, mR2)"
            " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (Chiave) DO UPDATE SET"
            " mG1 = EXCLUDED.mG1, mG2 = EXCLUDED.mG2, mR1 = EXCLUDED.mR1, mR2 = EXCLUDED.mR2,"
            " ModificatoDa = session_user, ModificatoAlle = now()",
            KnobParameters(title, knobs, true));
        announce(KeyOf(title));
    });
}

Status PostgresAnnotationStore::setKnobSettings(std::string_view title, const KnobSettings& knobs) {
    return guarded([&] {
        connection().run(
            "UPDATE RegInfo SET mG1 = $2, mG2 = $3, mR1 = $4, mR2 = $5,"
            " ModificatoDa = session_user, ModificatoAlle = now() WHERE Chiave = $1",
            KnobParameters(title, knobs, false));
        announce(KeyOf(title));
    });
}

Status PostgresAnnotationStore::saveRecordingNote(std::string_view title, std::string_view text) {
    return addRecordingNote(title, text);
}

Status PostgresAnnotationStore::saveKnobSettings(std::string_view title,
                                                 const KnobSettings& knobs) {
    return addKnobSettings(title, knobs);
}

Result<std::optional<NoteConflict>> PostgresAnnotationStore::saveRecordingNoteIfUnchanged(
    std::string_view title, const std::optional<std::string>& expected, std::string_view text) {
    return guarded([&]() -> std::optional<NoteConflict> {
        const std::string key = KeyOf(title);
        // A row of knobs alone has no note yet: storing one there is no
        // conflict.
        PgRows stored = connection().run(
            "INSERT INTO RegInfo (NomeFile, Chiave, RegNote) VALUES ($1, $2, $3)"
            " ON CONFLICT (Chiave) DO UPDATE SET RegNote = EXCLUDED.RegNote,"
            " ModificatoDa = session_user, ModificatoAlle = now()"
            " WHERE RegInfo.RegNote IS NOT DISTINCT FROM $4 RETURNING 1 AS stored",
            {std::string(title), key, std::string(text), expected});
        if (stored.size() > 0) {
            announce(key);
            return std::nullopt;
        }
        PgRows other = connection().run(
            "SELECT ModificatoDa, extract(epoch FROM ModificatoAlle) AS alle FROM RegInfo"
            " WHERE Chiave = $1",
            {key});
        if (other.size() == 0)
            return NoteConflict{};
        return NoteConflict{other.text(0, "modificatoda").value_or(""),
                            LocalClock(other.number(0, "alle"))};
    });
}

Result<std::vector<std::string>> PostgresAnnotationStore::listTitles() {
    return guarded([&] {
        PgRows rows = connection().run(
            "SELECT DISTINCT ON (Chiave) NomeFile FROM ("
            " SELECT NomeFile, Chiave, 1 AS n FROM marker UNION ALL"
            " SELECT NomeFile, Chiave, 2 FROM RegInfo UNION ALL"
            " SELECT NomeFile, Chiave, 3 FROM lacune UNION ALL"
            " SELECT NomeFile, Chiave, 4 FROM eventi) AS t ORDER BY Chiave, n");
        std::vector<std::string> titles;
        for (int row = 0; row < rows.size(); ++row)
            titles.push_back(rows.text(row, "nomefile").value_or(""));
        return titles;
    });
}

}  // namespace virelo
