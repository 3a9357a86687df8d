#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace virelo {

// A row of table `marker`: a mark set on a recording.
struct MarkRow {
    std::string title;                // NomeFile, the recording's file title as stored
    std::int32_t record = 0;          // NumeroRecord
    std::optional<std::string> note;  // MarkNote; empty until a comment is saved

    bool operator==(const MarkRow&) const = default;
};

// A row of table `marker` as the list of a recording's marks reads it: every
// row of the title, also one without a record number (a row another program
// wrote with NumeroRecord empty or not a number), which no lookup by number
// can reach but which is listed and exported all the same.
struct MarkListRow {
    std::string title;                   // NomeFile
    std::optional<std::int32_t> record;  // NumeroRecord; empty when the row holds no number
    std::optional<std::string> note;     // MarkNote; empty until a comment is saved

    bool operator==(const MarkListRow&) const = default;
};

// A row of table `lacune`: a run of samples a recording lacks (the recorder
// was silent, or the program could not keep up), before the sample at
// Posizione (1..512) of data record NumeroRecord.
struct GapRow {
    std::int64_t record = 0;          // NumeroRecord
    std::int32_t position = 0;        // Posizione
    std::int64_t missingSamples = 0;  // CampioniMancanti
    std::string start;                // Inizio: the first missing sample's time, ISO 8601
    std::string end;                  // Fine: the last one's

    bool operator==(const GapRow&) const = default;
};

// A row of table `eventi`: an electrical event the detector found and the
// user kept, a mark of its own kind on the data record holding its onset.
struct EventMarkRow {
    std::int64_t record = 0;      // NumeroRecord
    std::int32_t channel = 1;     // Canale, 1..4
    std::string kind;             // Tipo: "fast" or "slow"
    double onsetSeconds = 0;      // Inizio, from the recording's start
    double peakSeconds = 0;       // Picco
    double amplitudeVolts = 0;    // Ampiezza
    double riseSeconds = 0;       // Salita, 10 % to 90 %
    double halfWidthSeconds = 0;  // Semiampiezza, the duration at half amplitude
    bool operator==(const EventMarkRow&) const = default;
};

// A row of table `RegInfo`: the note and the knob settings of a recording.
struct RecordingInfoRow {
    std::string title;                // NomeFile
    std::optional<std::string> note;  // RegNote; empty in a row made by the knob window
    std::optional<std::int16_t> g1;   // mG1, mG2, mR1, mR2: empty in a row made by the notes window
    std::optional<std::int16_t> g2;
    std::optional<std::int16_t> r1;
    std::optional<std::int16_t> r2;

    bool operator==(const RecordingInfoRow&) const = default;
};

// The lowest and highest knob position.
constexpr int kKnobMinimum = 0;
constexpr int kKnobMaximum = 11;

// The four knob positions (0 to 11) stored for a recording.
struct KnobSettings {
    std::int16_t g1 = 0;
    std::int16_t g2 = 0;
    std::int16_t r1 = 0;
    std::int16_t r2 = 0;

    bool operator==(const KnobSettings&) const = default;
};

class SqliteStatement;

// Reads every remaining row of a query over the table, columns by name.
// Numbers another program stored out of range are held at the range's ends
// (a record number within 32 bits, a knob position from 0 to 11), never
// wrapped; a mark whose record number is no number is left out, a knob
// that is no number reads as empty.
std::vector<MarkRow> ReadMarkRows(SqliteStatement& query);
// As ReadMarkRows, but a mark whose record number is no number is kept, its
// record empty.
std::vector<MarkListRow> ReadMarkListRows(SqliteStatement& query);
std::vector<RecordingInfoRow> ReadRecordingInfoRows(SqliteStatement& query);

}  // namespace virelo
