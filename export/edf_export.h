#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "export/export_annotations.h"
#include "export/export_source.h"
#include "export/recording_export.h"
#include "export/sample_timeline.h"
#include "export/staged_file.h"

namespace virelo {

// Where the annotations go: the TALs each data record carries after its
// time-keeping TAL, and the room the annotations signal needs.
struct EdfAnnotationPlan {
    std::map<int64_t, std::string> tals;  // by data record, from 0
    int annotationSamples = 0;            // 2-byte units per data record
    int marksExported = 0;
    int marksOutside = 0;
    int eventsExported = 0;
    int annotationsShortened = 0;  // texts cut to fit kMaxEdfAnnotationBytes
};

// An event kept as a mark, as its annotation says it: "Evento rapido,
// canale 1, 35.2 mV".
std::string EdfEventText(const EventMarkRow& event);

// The most bytes the annotations signal holds in one data record. A note or
// comment longer than fits is cut (at a character's boundary, ending in
// "…"); the annotations of a record that would hold more go into the
// records after it. So a long note cannot make every data record as large
// as itself, nor the header's sample count overflow.
inline constexpr size_t kMaxEdfAnnotationBytes = 4096;

// The note and the recording's comment go at 0 s; each mark at the start of
// its recording record, (record - 2) × 512 samples in, which always opens a
// data record, with its comment as the text ("Mark" for a mark without
// one); a mark without a record number counts as outside. Each gap is a
// "Gap" annotation at its first missing tick, as long as the ticks missing,
// in the data record that follows it. The annotations signal is as large as
// the fullest data record needs, kMaxEdfAnnotationBytes at most.
EdfAnnotationPlan PlanEdfAnnotations(const ExportAnnotations& annotations,
                                     std::string_view commentUtf8, const SampleTimeline& timeline,
                                     const RecordingTiming& timing, int samplesPerEdfRecord,
                                     int64_t edfRecords);

// The data records' length: EdfSamplesPerRecord() for the rate, made
// smaller where a gap or the end of the samples would cut a record (it
// divides the index of every sample after a gap, and the count of samples).
int EdfRecordLength(double samplesPerSecond, const SampleTimeline& timeline, int64_t totalSamples);

// The text of a mark that has no comment, and of a gap.
inline constexpr std::string_view kUncommentedMarkText = "Mark";
inline constexpr std::string_view kGapText = "Gap";

// Exports a recording as an EDF+ file: the four channels as "Increspatura
// 1", "Marea 1", "Increspatura 2", "Marea 2" in volts (digital 0..256 over
// 0..VoltRange V), the sample rate the recording ran at, its start date and
// time, and an "EDF Annotations" signal with the note, the comment, the
// marks and the gaps. A recording with gaps becomes "EDF+D": each data
// record at its true onset. The tail's samples follow the records'.
// Streaming: memory does not grow with the recording's length.
class EdfExport final : public RecordingExport {
  public:
    EdfExport() = default;
    ~EdfExport() override { abandon(); }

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
    // The EDF records of count samples of record, from sample firstSample
    // of the recording on.
    void appendSamples(const RecordingRecord& record, int64_t firstSample, int count);

    ExportSource source_;
    StagedFile out_;
    ExportOptions options_;
    EdfAnnotationPlan plan_;
    ExportSummary summary_;
    SampleTimeline timeline_;
    int samplesPerRecord_ = 0;
    int64_t next_ = 1;  // the next data record to export, from 1
    bool running_ = false;
    std::vector<RecordingRecord> records_;
    std::string chunk_;
};

// Exports in one go.
Status ExportEdf(const std::string& recordingPath, const std::string& outPath,
                 const ExportAnnotations& annotations, const ExportOptions& options,
                 ExportSummary* summary = nullptr);

}  // namespace virelo
