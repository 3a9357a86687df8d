// The PostgreSQL store's steps on a recording's other annotations: its
// gaps (`lacune`), its event marks (`eventi`), its note and knob settings
// (`RegInfo`, one row per recording).

#include "labdb/postgres_annotation_store.h"
#include "labdb/postgres_steps.h"

namespace virelo {

using namespace postgres_steps;

namespace {

// The folded title and the four knobs, the title as given first when asked.
std::vector<Parameter> KnobParameters(std::string_view title, const KnobSettings& knobs,
                                      bool withTitle) {
    // The order has to match the $ numbers of the statement. With the title, addKnobSettings gets
    // the title as $1, the key as $2 and the knobs as $3 to $6; without it, setKnobSettings gets
    // the key as $1 and the knobs as $2 to $5.
    std::vector<Parameter> parameters;
    if (withTitle)
        parameters.emplace_back(std::string(title));
    parameters.emplace_back(KeyOf(title));
    // Same order as mG1, mG2, mR1, mR2 in both statements. The four columns have one type, so a
    // swap here would store values under the wrong knob without an error.
    for (std::int16_t knob : {knobs.g1, knobs.g2, knobs.r1, knobs.r2})
        parameters.emplace_back(Whole(knob));
    return parameters;
}

}  // namespace

// Adds a row at each call: lacune has no unique key, so storing the same gap twice leaves two
// rows. To store a recording's gaps anew, call deleteGaps first.
Status PostgresAnnotationStore::addGap(std::string_view title, const GapRow& gap) {
    return guarded([&] {
        // NomeFile takes the title as given, Chiave its folded form. The lookups go by Chiave, so
        // titles that fold alike share their gaps.
        connection().run(
            "INSERT INTO lacune (NomeFile, Chiave, NumeroRecord, Posizione, CampioniMancanti,"
            " Inizio, Fine) VALUES ($1, $2, $3, $4, $5, $6, $7)",
            {std::string(title), KeyOf(title), Whole(gap.record), Whole(gap.position),
             Whole(gap.missingSamples), gap.start, gap.end});
        announce(KeyOf(title));
    });
}

// A recording without gaps gives an empty list, which is a success.
Result<std::vector<GapRow>> PostgresAnnotationStore::listGaps(std::string_view title) {
    return guarded([&] {
        PgRows rows = connection().run(
            "SELECT * FROM lacune WHERE Chiave = $1 ORDER BY NumeroRecord, Posizione",
            {KeyOf(title)});
        std::vector<GapRow> gaps;
        for (int row = 0; row < rows.size(); ++row) {
            GapRow gap;
            // PostgreSQL folds unquoted names to lower case, so NumeroRecord comes back as
            // numerorecord. The column is a bigint here, hence no cast to 32 bits as in Record.
            gap.record = rows.integer(row, "numerorecord").value_or(0);
            gap.position = static_cast<std::int32_t>(rows.integer(row, "posizione").value_or(0));
            gap.missingSamples = rows.integer(row, "campionimancanti").value_or(0);
            // Inizio and Fine may be NULL in the table; both then read as empty text.
            gap.start = rows.text(row, "inizio").value_or("");
            gap.end = rows.text(row, "fine").value_or("");
            gaps.push_back(std::move(gap));
        }
        return gaps;
    });
}

// Deleting where no gap is stored is a success too, and is announced like any other.
Status PostgresAnnotationStore::deleteGaps(std::string_view title) {
    return guarded([&] {
        connection().run("DELETE FROM lacune WHERE Chiave = $1", {KeyOf(title)});
        announce(KeyOf(title));
    });
}

// Swaps the recording's whole set of event marks for the given one; an empty list just clears it.
Status PostgresAnnotationStore::replaceEventMarks(std::string_view title,
                                                  const std::vector<EventMarkRow>& events) {
    return guarded([&] {
        // Folded first, so that a refused title leaves before the connection is asked for.
        const std::string key = KeyOf(title);
        PgConnection& server = connection();
        // The deletion and the insertions form one transaction: other connections see the old
        // marks until the commit and the new ones after it, not a half-filled set.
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
        // Comes after the commit, so nothing is announced when a statement or the commit itself
        // fails.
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
            // The schema declares these columns NOT NULL, so the fallbacks only stand in for
            // values that its tables do not hold.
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

// Chiave is the primary key of RegInfo, so the list holds one row or none. Note and knobs stay
// empty where the column is NULL: a row made by addKnobSettings has no note yet, one made by
// addRecordingNote has no knobs.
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
        // The conflict branch touches only the note and the change stamp, so knobs already in the
        // row and the title first stored stay. The stamp is set by hand because column defaults
        // apply to inserted rows only.
        connection().run(
            "INSERT INTO RegInfo (NomeFile, Chiave, RegNote) VALUES ($1, $2, $3)"
            " ON CONFLICT (Chiave) DO UPDATE SET RegNote = EXCLUDED.RegNote,"
            " ModificatoDa = session_user, ModificatoAlle = now()",
            {std::string(title), KeyOf(title), std::string(text)});
        announce(KeyOf(title));
    });
}

// Changes an existing row only. An UPDATE that matches no row is not an error in PostgreSQL, so
// the result is a success then as well; addRecordingNote covers both cases.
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
        // Mirrors addRecordingNote: the four knobs are overwritten together and a note in the row
        // stays.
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

// The insert-or-update fits whether or not the row exists, and repeating it stores the same text
// again. The queue relies on this when it sends a change a second time.
Status PostgresAnnotationStore::saveRecordingNote(std::string_view title, std::string_view text) {
    return addRecordingNote(title, text);
}

Status PostgresAnnotationStore::saveKnobSettings(std::string_view title,
                                                 const KnobSettings& knobs) {
    return addKnobSettings(title, knobs);
}

// Compares and stores in one statement, so no other user can slip in between. If "a" is expected
// and still stored, the row is updated and RETURNING yields one row; if it now holds "b", the
// WHERE fails, nothing is written and no row comes back. IS NOT DISTINCT FROM is needed because =
// never matches NULL with NULL. Without a row the note is inserted, whatever was expected.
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
        // The row can vanish between the two statements; the conflict is then reported without
        // saying who or when.
        if (other.size() == 0)
            return NoteConflict{};
        return LastChangeOf(other);
    });
}

}  // namespace virelo
