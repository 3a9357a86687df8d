/*
 * Turns a recording into an EDF+ file in one pass, with the record sizes settled before the first
 * byte is written. begin() opens the source, picks a data record length, plans which annotations
 * go into which record and writes the header; step() then converts batches of recording records,
 * and finish() adds the tail and commits. The header's sizes come from samplesPerRecord_ and
 * plan_, so appendSamples() must lay out its records with those same values. A failure while
 * exporting abandons the whole export, and only a new begin() can start another.
 */
#include "export/edf_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "export/edf_format.h"
#include "recording/recording_header.h"

namespace virelo {
namespace {

// Recording records read at a time (about 256 KiB).
constexpr int64_t kEdfRecordsPerRead = 64;

}  // namespace

// Note and comment are placed first, then marks, events and gaps, so when a record is full it is
// the later kinds that move to other records.
EdfAnnotationPlan PlanEdfAnnotations(const ExportAnnotations& annotations,
                                     std::string_view commentUtf8, const SampleTimeline& timeline,
                                     const RecordingTiming& timing, int samplesPerEdfRecord,
                                     int64_t edfRecords) {
    EdfAnnotationPlan plan;
    const int64_t totalSamples = edfRecords * samplesPerEdfRecord;
    // Goes through the timeline, so an onset after a gap includes the missing ticks.
    auto onsetOf = [&](int64_t sample) { return timing.tickOffsetUs(timeline.tickOf(sample)); };
    // The room a record has for annotations next to its time-keeping TAL,
    // which is longest in the last record.
    const size_t timeKeeping =
        edfRecords > 0 ? TimeKeepingTal(onsetOf((edfRecords - 1) * samplesPerEdfRecord)).size() : 0;
    const size_t room = kMaxEdfAnnotationBytes - timeKeeping;
    // A TAL too long for any record is cut to fit.
    auto fitted = [&](std::string tal, const std::string& text, auto makeTal) {
        if (tal.size() <= room)
            return tal;
        ++plan.annotationsShortened;
        const std::string_view ellipsis = "\xE2\x80\xA6";
        // Makes up for the ellipsis's 3 bytes too. With 4000 bytes of room, a 4100-byte TAL around
        // a 4095-byte text has an excess of 103: 3992 bytes of text stay, and with the ellipsis
        // and the 5 other bytes the TAL is 4000 long.
        const size_t excess = tal.size() - room + ellipsis.size();
        size_t keep = excess < text.size() ? text.size() - excess : 0;
        // A byte of the form 10xxxxxx continues a UTF-8 character. When the first byte to drop is
        // one, the cut moves back to the character's lead byte, so the character goes as a whole.
        while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
            --keep;  // not inside a character
        return makeTal(text.substr(0, keep) + std::string(ellipsis));
    };
    // Into the record where it falls, or the first after it with room (or,
    // at the end, the nearest before it).
    auto placedAt = [&](int64_t record, const std::string& tal) {
        auto found = plan.tals.find(record);
        const size_t used = found == plan.tals.end() ? 0 : found->second.size();
        // A TAL goes in whole or not at all: it cannot be split over two records.
        if (used + tal.size() > room)
            return false;
        plan.tals[record] += tal;
        return true;
    };
    // Moving a TAL to another record does not move it in time, because it carries its own onset.
    auto place = [&](int64_t record, const std::string& tal) {
        for (int64_t r = record; r < edfRecords; ++r) {
            if (placedAt(r, tal))
                return;
        }
        for (int64_t r = record - 1; r >= 0; --r) {
            if (placedAt(r, tal))
                return;
        }
        ++plan.annotationsShortened;  // no record has room: left out
    };

    for (std::string_view text : {std::string_view(annotations.note), commentUtf8}) {
        const std::string annotation = EdfAnnotationText(text);
        // A blank text comes back empty and adds nothing. A note that fills record 0 pushes the
        // comment into record 1, still with onset 0.
        if (!annotation.empty() && edfRecords > 0) {
            place(0, fitted(AnnotationTal(0, annotation), annotation,
                            [](const std::string& cut) { return AnnotationTal(0, cut); }));
        }
    }
    for (const MarkListRow& mark : annotations.marks) {
        // A mark without a record number has no time to place it at.
        const int64_t sample = mark.record ? SampleIndexOf(*mark.record, 1) : -1;
        // -1 stands for a missing record number, so one test catches it, records ahead of the data
        // and samples past the end. Record 2 starts at sample 0, record 3 at 512.
        if (sample < 0 || sample >= totalSamples) {
            ++plan.marksOutside;
            continue;
        }
        std::string text = EdfAnnotationText(mark.note.value_or(""));
        if (text.empty())
            text = kUncommentedMarkText;
        const int64_t onset = onsetOf(sample);
        place(sample / samplesPerEdfRecord,
              fitted(AnnotationTal(onset, text), text,
                     [onset](const std::string& cut) { return AnnotationTal(onset, cut); }));
        ++plan.marksExported;
    }
    for (const EventMarkRow& event : annotations.events) {
        // The onset is rounded to the nearest tick: 1.2345 s at 200 samples per second is tick
        // 246.9, so 247, and is written as 1.235 s.
        const int64_t tick = std::llround(event.onsetSeconds * timing.samplesPerSecond);
        const int64_t sample = timeline.sampleAtTick(tick);
        // An event without a sample in the data is passed over and, unlike a mark, not counted in
        // marksOutside.
        if (tick < 0 || sample < 0 || sample >= totalSamples)
            continue;
        place(sample / samplesPerEdfRecord,
              AnnotationTal(timing.tickOffsetUs(tick), EdfEventText(event)));
        ++plan.eventsExported;
    }
    for (const SampleTimeline::Gap& gap : timeline.gaps()) {
        // tickOf() counts the missing ticks up to this sample. With a first gap of 100 before
        // sample 1024, the sample is at tick 1124 and the gap starts at 1024.
        const int64_t firstMissing = timeline.tickOf(gap.sample) - gap.missing;
        // The duration is the difference of two converted offsets, so onset plus duration is
        // exactly the onset of the sample after the gap, with no rounding of its own.
        place(gap.sample / samplesPerEdfRecord,
              AnnotationTal(timing.tickOffsetUs(firstMissing),
                            timing.tickOffsetUs(firstMissing + gap.missing) -
                                timing.tickOffsetUs(firstMissing),
                            kGapText));
    }

    // Onsets only grow longer, so the last record's time-keeping TAL is the
    // longest of those without annotations.
    size_t largest = timeKeeping;
    for (const auto& [record, tals] : plan.tals)
        largest = std::max(
            largest, TimeKeepingTal(onsetOf(record * samplesPerEdfRecord)).size() + tals.size());
    // Bytes to 2-byte units, rounded up: 17 bytes need 9.
    plan.annotationSamples = static_cast<int>((largest + 1) / 2);
    return plan;
}

// Any kind other than "slow" is written as fast. The amplitude goes from volts to millivolts with
// one decimal, 0.0352 giving 35.2.
std::string EdfEventText(const EventMarkRow& event) {
    char amplitude[32];
    std::snprintf(amplitude, sizeof amplitude, "%.1f", event.amplitudeVolts * 1000);
    return std::string("Evento ") + (event.kind == "slow" ? "lento" : "rapido") + ", canale " +
           std::to_string(event.channel) + ", " + amplitude + " mV";
}

int EdfRecordLength(double samplesPerSecond, const SampleTimeline& timeline, int64_t totalSamples) {
    int64_t length = EdfSamplesPerRecord(samplesPerSecond);
    // gcd(length, 0) is length, so an empty recording keeps the full length. At 200 samples per
    // second the length starts at 128; 10340 samples bring it down to 4, which makes 2585 whole
    // records.
    length = std::gcd(length, totalSamples);
    for (const SampleTimeline::Gap& gap : timeline.gaps())
        length = std::gcd(length, gap.sample);
    return static_cast<int>(std::max<int64_t>(length, 1));
}

Status EdfExport::begin(const std::string& recordingPath, const std::string& outPath,
                        const ExportAnnotations& annotations, const ExportOptions& options) {
    // Drops an export still under way, so the object can be used again.
    abandon();
    options_ = options;
    summary_ = {};
    if (Status status = source_.open(recordingPath); !status.ok())
        return status;
    const RecordingTiming& timing = source_.timing();
    const int64_t totalSamples = source_.totalSamples();
    // The timeline comes first, since both the record length and the annotation plan are worked
    // out from it.
    timeline_ = SampleTimeline(annotations.gaps, totalSamples);
    samplesPerRecord_ = EdfRecordLength(timing.samplesPerSecond, timeline_, totalSamples);
    const int64_t edfRecords = totalSamples / samplesPerRecord_;
    const std::string comment = HeaderComment(source_.header());
    plan_ =
        PlanEdfAnnotations(annotations, comment, timeline_, timing, samplesPerRecord_, edfRecords);

    EdfHeaderFields fields;
    fields.start = timing.start;
    fields.commentUtf8 = comment;
    fields.dataRecords = edfRecords;
    // The time of the first tick after a full record: 128 samples at 200 per second last 0.64 s.
    fields.recordDurationUs = timing.tickOffsetUs(samplesPerRecord_);
    fields.discontinuous = !timeline_.gaps().empty();
    fields.samplesPerRecord = samplesPerRecord_;
    fields.annotationSamples = plan_.annotationSamples;
    fields.voltRange = options.voltRange;
    // Built before the output is created, so a recording the format cannot describe fails without
    // starting a file.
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

// Count must be a multiple of samplesPerRecord_, or the samples left over would not be written.
// EdfRecordLength() sees to this by dividing both the total and each gap's position.
void EdfExport::appendSamples(const RecordingRecord& record, int64_t firstSample, int count) {
    const size_t annotationBytes = static_cast<size_t>(plan_.annotationSamples) * 2;
    const size_t signalBytes = static_cast<size_t>(samplesPerRecord_) * 2;
    const size_t recordBytes = kEdfChannels * signalBytes + annotationBytes;
    for (int part = 0; part < count / samplesPerRecord_; ++part) {
        // With 128 samples per EDF record, a recording record of 512 samples that starts at sample
        // 512 becomes EDF records 4 to 7.
        const int64_t edfRecord = firstSample / samplesPerRecord_ + part;
        const size_t at = chunk_.size();
        // The zero fill supplies the high byte of each sample and the padding after the TALs.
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
        // Out now points at the annotations signal, which follows the channels. The onset comes
        // from the timeline, so in an EDF+D file it jumps over gaps.
        const int64_t onsetTick = timeline_.tickOf(edfRecord * samplesPerRecord_);
        std::string tals = TimeKeepingTal(source_.timing().tickOffsetUs(onsetTick));
        if (auto found = plan_.tals.find(edfRecord); found != plan_.tals.end())
            tals += found->second;
        std::copy(tals.begin(), tals.end(), out);  // the rest stays 0
    }
}

Status EdfExport::step(int64_t maxRecords) {
    if (!running_)
        return Status::Failure("Nessuna esportazione in corso");
    // next_ counts from 1: with 100 records and next_ at 65, 36 are left. A limit of zero or less
    // does nothing.
    int64_t toDo = std::min(maxRecords, source_.dataRecords() - next_ + 1);
    while (toDo > 0) {
        const int64_t count = std::min(toDo, kEdfRecordsPerRead);
        if (Status status = source_.read(next_, count, records_); !status.ok())
            return fail(status);
        chunk_.clear();
        // Records are read by number from 1, while samples are indexed from 0, hence next_ - 1.
        for (int64_t r = 0; r < count; ++r)
            appendSamples(records_[static_cast<size_t>(r)], (next_ - 1 + r) * kBlockLength,
                          kBlockLength);
        if (Status status = out_.append(chunk_); !status.ok())
            return fail(status);
        // Moves on only after the batch is written, so recordsExported() does not count records
        // that failed.
        next_ += count;
        toDo -= count;
    }
    return {};
}

Status EdfExport::finish() {
    if (!running_)
        return Status::Failure("Nessuna esportazione in corso");
    // Exports whatever earlier step() calls left; step() itself limits the count to that.
    if (Status status = step(source_.dataRecords()); !status.ok())
        return status;
    if (const auto& tail = source_.tail()) {
        chunk_.clear();
        // The tail comes after the last full record and may hold fewer samples than a block.
        appendSamples(tail->record, source_.dataRecords() * kBlockLength, tail->samples);
        if (Status status = out_.append(chunk_); !status.ok())
            return fail(status);
    }
    if (Status status = out_.commit(options_.replace); !status.ok())
        return fail(status);
    // Filled in only after the commit succeeds, while the source is still open to give its record
    // count.
    summary_.files = {out_.finalPath()};
    summary_.dataRecords = source_.dataRecords();
    summary_.marksExported = plan_.marksExported;
    summary_.marksOutside = plan_.marksOutside;
    summary_.annotationsShortened = plan_.annotationsShortened;
    running_ = false;
    source_.close();
    return {};
}

Status EdfExport::fail(Status status) {
    abandon();
    return status;
}

// Leaves next_, plan_ and summary_ as they are, so progress and summary can still be read
// afterwards. With running_ false, step() and finish() return a failure.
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
    // finish() runs all the steps itself. The caller's summary is left untouched on failure.
    if (status.ok())
        status = exporter.finish();
    if (status.ok() && summary != nullptr)
        *summary = exporter.summary();
    return status;
}

}  // namespace virelo
