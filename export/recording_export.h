#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/status.h"
#include "export/staged_file.h"

namespace virelo {

// Settings every export takes.
// How a CSV file writes its fields and numbers: Plain with "," between
// fields and "." as decimal sign, as data tools read them; Italian with ";"
// and ",", as an Italian spreadsheet reads them as numbers.
enum class CsvStyle { Plain, Italian };

struct ExportOptions {
    double voltRange = 6;  // volts = voltRange / 256 × sample
    ReplacePolicy replace = ReplacePolicy::KeepExisting;
    CsvStyle csvStyle = CsvStyle::Plain;  // CSV only
};

// What a finished export wrote.
struct ExportSummary {
    std::vector<std::string> files;  // the files written, the main one first
    int64_t dataRecords = 0;         // recording records exported
    int marksExported = 0;
    // Marks whose record is not among the exported data records (a mark of
    // another recording with the same file title, of records written after
    // the export began, or a row without a record number): left out of the
    // EDF+ annotations.
    int marksOutside = 0;
    // EDF+ only: notes, comments or marks' texts cut to fit the annotations
    // signal's room in a data record.
    int annotationsShortened = 0;
};

// An export of a recording that runs in slices, so that a window stays
// responsive:
//
//     Status s = exporter.begin(...);
//     while (s.ok() && !exporter.done()) s = exporter.step(64);  // between events
//     if (s.ok()) s = exporter.finish();
//
// A failure abandons the export: its temporary files are removed and no
// file is left under a final name. Dropping an export that has not finished
// abandons it too.
class RecordingExport {
  public:
    virtual ~RecordingExport() = default;

    // Exports up to maxRecords more recording records.
    virtual Status step(int64_t maxRecords) = 0;
    virtual bool done() const = 0;
    // Exports what is left and gives the files their final names.
    virtual Status finish() = 0;
    virtual void abandon() = 0;

    virtual int64_t recordsExported() const = 0;
    virtual int64_t recordsToExport() const = 0;
    virtual const ExportSummary& summary() const = 0;
};

}  // namespace virelo
