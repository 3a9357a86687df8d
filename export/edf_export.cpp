#include "export/edf_export.h"

#include <algorithm>

#include "export/edf_format.h"
#include "recording/recording_header.h"

namespace virelo {
namespace {

// Recording records read at a time (about 256 KiB).
constexpr int64_t kRecordsPerRead = 64;

}  // namespace

EdfAnnotationPlan PlanEdfAnnotations(const ExportAnnotations& annotations, int64_t edfRecords,
                                     int samplesPerEdfRecord, int64_t samplePeriodMs) {
    EdfAnnotationPlan plan;
    const int64_t recordsPerBlock = kBlockLength / samplesPerEdfRecord;
    const int64_t recordMs = samplesPerEdfRecord * samplePeriodMs;

    const std::string note = EdfAnnotationText(annotations.note);
    if (!note.empty() && edfRecords > 0)
        plan.tals[0] += AnnotationTal(0, note);
    for (const MarkListRow& mark : annotations.marks) {
        // A mark without a record number has no time to place it at.
        const int64_t block = mark.record ? int64_t{*mark.record} - 2 : -1;  // record 2 is block 0
        const int64_t edfRecord = block * recordsPerBlock;
        if (block < 0 || edfRecord >= edfRecords) {
            ++plan.marksOutside;
            continue;
        }
        std::string text = EdfAnnotationText(mark.note.value_or(""));
        if (text.empty())
            text = kUncommentedMarkText;
        plan.tals[edfRecord] += AnnotationTal(edfRecord * recordMs, text);
        ++plan.marksExported;
    }

    // Onsets only grow longer, so the last record's time-keeping TAL is the
    // longest of those without annotations.
    size_t largest = edfRecords > 0 ? TimeKeepingTal((edfRecords - 1) * recordMs).size() : 0;
    for (const auto& [record, tals] : plan.tals)
        largest = std::max(largest, TimeKeepingTal(record * recordMs).size() + tals.size());
    plan.annotationSamples = static_cast<int>((largest + 1) / 2);
    return plan;
}

Status EdfExport::begin(const std::string& recordingPath, const std::string& outPath,
                        const ExportAnnotations& annotations, const ExportOptions& options) {
    abandon();
    options_ = options;
    summary_ = {};
    if (Status status = source_.open(recordingPath); !status.ok())
        return status;
    const RecordingTiming& timing = source_.timing();
    samplesPerRecord_ = EdfSamplesPerRecord(timing.samplePeriodMs);
    recordDurationMs_ = samplesPerRecord_ * timing.samplePeriodMs;
    const int64_t edfRecords = source_.dataRecords() * (kBlockLength / samplesPerRecord_);
    plan_ = PlanEdfAnnotations(annotations, edfRecords, samplesPerRecord_, timing.samplePeriodMs);

    EdfHeaderFields fields;
    fields.start = timing.start;
    fields.commentUtf8 = HeaderComment(source_.header());
    fields.dataRecords = edfRecords;
    fields.recordDurationMs = recordDurationMs_;
    fields.samplesPerRecord = samplesPerRecord_;
    fields.annotationSamples = plan_.annotationSamples;
    fields.voltRange = options.voltRange;
    std::optional<std::string> header = BuildEdfHeader(fields);
    if (!header) {
        return fail(Status::Failure("La registrazione " + recordingPath +
                                    " non si può descrivere in un file EDF+: durata o numero "
                                    "dei record fuori dai limiti del formato"));
    }
    if (Status status = out_.create(outPath); !status.ok())
        return fail(status);
    if (Status status = out_.append(*header); !status.ok())
        return fail(status);
    next_ = 1;
    running_ = true;
    return {};
}

void EdfExport::appendBlock(const RecordingRecord& record, int64_t dataRecordIndex) {
    const int recordsPerBlock = kBlockLength / samplesPerRecord_;
    const size_t annotationBytes = static_cast<size_t>(plan_.annotationSamples) * 2;
    const size_t signalBytes = static_cast<size_t>(samplesPerRecord_) * 2;
    const size_t recordBytes = kEdfChannels * signalBytes + annotationBytes;
    for (int part = 0; part < recordsPerBlock; ++part) {
        const int64_t edfRecord = dataRecordIndex * recordsPerBlock + part;
        const size_t at = chunk_.size();
        chunk_.resize(at + recordBytes, '\0');
        char* out = chunk_.data() + at;
        for (int channel = 1; channel <= kEdfChannels; ++channel) {
            BlockBytes samples = ChannelBlock(record, channel);
            const size_t first = static_cast<size_t>(part) * samplesPerRecord_;
            for (int s = 0; s < samplesPerRecord_; ++s) {
                // Little-endian 16-bit: the byte, then 0 (samples are 0..255).
                out[2 * s] = static_cast<char>(samples[first + static_cast<size_t>(s)]);
            }
            out += signalBytes;
        }
        std::string tals = TimeKeepingTal(edfRecord * recordDurationMs_);
        if (auto found = plan_.tals.find(edfRecord); found != plan_.tals.end())
            tals += found->second;
        std::copy(tals.begin(), tals.end(), out);  // the rest stays 0
    }
}

Status EdfExport::step(int64_t maxRecords) {
    if (!running_)
        return Status::Failure("Nessuna esportazione in corso");
    int64_t toDo = std::min(maxRecords, source_.dataRecords() - next_ + 1);
    while (toDo > 0) {
        const int64_t count = std::min(toDo, kRecordsPerRead);
        if (Status status = source_.read(next_, count, records_); !status.ok())
            return fail(status);
        chunk_.clear();
        for (int64_t r = 0; r < count; ++r)
            appendBlock(records_[static_cast<size_t>(r)], next_ - 1 + r);
        if (Status status = out_.append(chunk_); !status.ok())
            return fail(status);
        next_ += count;
        toDo -= count;
    }
    return {};
}

Status EdfExport::finish() {
    if (!running_)
        return Status::Failure("Nessuna esportazione in corso");
    if (Status status = step(source_.dataRecords()); !status.ok())
        return status;
    if (Status status = out_.commit(options_.replace); !status.ok())
        return fail(status);
    summary_.files = {out_.finalPath()};
    summary_.dataRecords = source_.dataRecords();
    summary_.marksExported = plan_.marksExported;
    summary_.marksOutside = plan_.marksOutside;
    running_ = false;
    source_.close();
    return {};
}

Status EdfExport::fail(Status status) {
    abandon();
    return status;
}

void EdfExport::abandon() {
    running_ = false;
    out_.abandon();
    source_.close();
    records_.clear();
    records_.shrink_to_fit();
    chunk_.clear();
    chunk_.shrink_to_fit();
}

Status ExportEdf(const std::string& recordingPath, const std::string& outPath,
                 const ExportAnnotations& annotations, const ExportOptions& options,
                 ExportSummary* summary) {
    EdfExport exporter;
    Status status = exporter.begin(recordingPath, outPath, annotations, options);
    if (status.ok())
        status = exporter.finish();
    if (status.ok() && summary != nullptr)
        *summary = exporter.summary();
    return status;
}

}  // namespace virelo
