#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_annotations.h"
#include "export/export_source.h"
#include "export/recording_export.h"
#include "export/sample_timeline.h"
#include "export/staged_file.h"

namespace virelo {

// The header row of a recording's CSV file.
inline constexpr std::string_view kCsvHeader =
    "time_s,datetime,ripple1_V,tide1_V,ripple2_V,tide2_V,"
    "ripple1_raw,tide1_raw,ripple2_raw,tide2_raw,gap_before";
// The header row of its marks file.
inline constexpr std::string_view kMarksCsvHeader = "record,time_s,comment";
// The header row of its information file.
inline constexpr std::string_view kInfoCsvHeader = "field,value";

// The marks file that goes with a CSV file: its path less a ".csv" ending
// (in any case), then "_marks.csv". dati.csv gives dati_marks.csv.
std::string MarksCsvPath(std::string_view csvPath);
// The information file: dati.csv gives dati_info.csv.
std::string InfoCsvPath(std::string_view csvPath);

// A field as CSV writes it: in double quotes, its quotes doubled, when it
// holds the separator, a quote or a line break.
std::string CsvField(std::string_view text, char separator = ',');

// Exports a recording as CSV, UTF-8, rows ending in CR LF, "." as decimal
// sign whatever the locale: a header row, then one row per sample (the
// tail's samples after the records') with
//   time_s      seconds since the recording's first sample, to the
//               millisecond: the sample's tick / rate, so it jumps over a gap
//   datetime    the start time plus time_s, ISO 8601 with milliseconds
//               ("2006-12-25T14:30:15.250")
//   *_V         the four channels in volts, VoltRange / 256 × sample
//   *_raw       the four stored sample bytes
//   gap_before  the samples missing right before this one (0: none)
// In MarksCsvPath(outPath), the recording's marks: record number, its time
// since the start (empty for a record before the data) and comment. In
// InfoCsvPath(outPath), one row per fact: the start time, the samples per
// second, the comment, the note, the samples and the gaps. Plain CSV files
// that spreadsheets and data frames read without options; with
// CsvStyle::Italian every "," between fields is ";" and every decimal sign
// ",", the datetime's ISO text aside.
class CsvExport final : public RecordingExport {
  public:
    CsvExport() = default;
    ~CsvExport() override { abandon(); }

    Status begin(const std::string& recordingPath, const std::string& outPath,
                 const ExportAnnotations& annotations, const ExportOptions& options);

    Status step(int64_t maxRecords) override;
    bool done() const override { return running_ && next_ > source_.dataRecords(); }
    Status finish() override;
    void abandon() override;

    int64_t recordsExported() const override { return next_ - 1; }
    int64_t recordsToExport() const override { return source_.dataRecords(); }
    const ExportSummary& summary() const override { return summary_; }

  private:
    Status fail(Status status);
    void appendRows(const RecordingRecord& record, int64_t firstSample, int count);
    void appendDateTime(int64_t ms);
    std::string infoRows(const ExportAnnotations& annotations) const;
    // A header row with this file's separator.
    std::string headerRow(std::string_view plainHeader) const;
    // A number written with "." as it is written with this file's decimal
    // sign.
    std::string decimal(std::string number) const;

    ExportSource source_;
    StagedFile data_;
    StagedFile marks_;
    StagedFile info_;
    SampleTimeline timeline_;
    int64_t cachedSecond_ = -1;
    std::string cachedSecondText_;
    ExportOptions options_;
    ExportSummary summary_;
    int64_t next_ = 1;
    bool running_ = false;
    std::array<std::string, 256> volts_;  // the volts of each byte value
    char separator_ = ',';
    char decimalSign_ = '.';
    std::vector<RecordingRecord> records_;
    std::string chunk_;
};

// Exports in one go.
Status ExportCsv(const std::string& recordingPath, const std::string& outPath,
                 const ExportAnnotations& annotations, const ExportOptions& options,
                 ExportSummary* summary = nullptr);

}  // namespace virelo
