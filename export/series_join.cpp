/*
 * Copies the samples of a series' files, in order, into one new recording and gathers the gaps and
 * marks that belong to it. JoinSeries opens each source, converts its sample indexes to ticks and
 * hands the samples one by one to JoinWriter, which fills blocks, notes a gap wherever the ticks
 * jump and writes through RecordingWriter. Gaps and marks are collected in memory during the copy
 * and go to the database only after finish() and stop(), under the new file's title.
 */
#include "export/series_join.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "annotations/annotation_store.h"
#include "export/export_annotations.h"
#include "export/export_source.h"
#include "export/sample_timeline.h"
#include "recording/block_assembler.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"
#include "recording/recording_series.h"
#include "recording/recording_tail.h"
#include "recording/recording_writer.h"

namespace virelo {
namespace {

// The rate, planned length and screen of a header's settings text, as
// written: "dd/mm/yyyy hh:mm:ss:RATE:PLANNED:SCREEN".
RecordingSettings SettingsOf(const RecordingRecord& header) {
    // The date, the time and the colon after them take 20 characters, so the rate starts at index
    // 20. A text no longer than that leaves the settings at their defaults.
    RecordingSettings settings;
    const std::string text = HeaderSettings(header);
    if (text.size() <= 20)
        return settings;
    std::vector<std::string> parts;
    size_t from = 20;
    while (from <= text.size()) {
        const size_t colon = text.find(':', from);
        parts.push_back(
            text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    if (!parts.empty())
        settings.samplesPerSecond = parts[0];
    if (parts.size() > 1) {
        // A planned length that is not a number, or is too large for stoll, leaves plannedSeconds
        // at its default, and the join goes on.
        try {
            settings.plannedSeconds = std::stoll(parts[1]);
        } catch (const std::exception&) {
        }
    }
    if (parts.size() > 2)
        settings.secondsPerScreen = parts[2];
    return settings;
}

// Writes the joined samples: each at its tick, a gap where ticks are
// missing, a block's stamp at its last sample's time.
class JoinWriter {
  public:
    JoinWriter(RecordingWriter& writer, const LocalDateTime& start, double rate)
        : writer_(writer), start_(start), rate_(rate) {}

    Status add(const ChannelSamples& samples, int64_t tick,
               const std::optional<std::string>& mark) {
        // If the last tick was 999 and this sample claims 998, it gets 1000, and the ones after it
        // follow one by one until their own ticks run ahead again.
        if (tick <= lastTick_)
            tick = lastTick_ + 1;  // files whose whole-second starts overlap: kept in order
        // The first sample of all opens no gap, as lastTick_ is still -1. With 600 samples joined,
        // last tick 599 and this tick 700, the gap lies before record 3, position 89, and 100
        // samples are missing.
        if (lastTick_ >= 0 && tick > lastTick_ + 1) {
            RecordingGap gap;
            gap.record = 2 + joined_ / kBlockLength;
            gap.position = static_cast<int>(joined_ % kBlockLength) + 1;
            gap.missingSamples = tick - lastTick_ - 1;
            gap.start = IsoTimeText(start_, MsOf(lastTick_ + 1));
            gap.end = IsoTimeText(start_, MsOf(tick - 1));
            gaps.push_back(gap);
        }
        // joined_ is still the index of this sample, so the mark falls on the record that will
        // hold it. markedRecords_ must have the number before that record is written.
        if (mark) {
            marks.emplace_back(2 + joined_ / kBlockLength, *mark);
            markedRecords_.insert(2 + joined_ / kBlockLength);
        }
        // lastTick_ is moved only after this write, because writeBlock takes the block's stamp
        // from it and needs the tick of the sample before this one.
        if (const RecordingRecord* block = assembler_.add(samples)) {
            if (Status written = writeBlock(*block); !written)
                return written;
        }
        lastTick_ = tick;
        ++joined_;
        return {};
    }

    Status finish() {
        // A last block that is exactly full is written as an ordinary record; only a shorter rest
        // becomes the tail. With nothing joined, neither is written.
        const int left = assembler_.position();
        if (left == kBlockLength)
            return writeBlock(assembler_.filling());
        if (left > 0) {
            return writer_.writeTail(assembler_.filling(), left,
                                     markedRecords_.count(writer_.recordCounter() + 1) > 0,
                                     AddMilliseconds(start_, MsOf(lastTick_)), nullptr);
        }
        return {};
    }

    int64_t samples() const { return joined_; }

    std::vector<RecordingGap> gaps;
    std::vector<std::pair<int64_t, std::string>> marks;  // record, comment

  private:
    int64_t MsOf(int64_t tick) const {
        return static_cast<int64_t>(std::llround(static_cast<double>(tick) * 1000 / rate_));
    }
    Status writeBlock(const RecordingRecord& block) {
        return writer_.writeBlock(block, markedRecords_.count(writer_.recordCounter() + 1) > 0,
                                  AddMilliseconds(start_, MsOf(lastTick_)), nullptr);
    }

    RecordingWriter& writer_;
    LocalDateTime start_;
    double rate_;
    BlockAssembler assembler_;
    std::set<int64_t> markedRecords_;
    int64_t lastTick_ = -1;
    int64_t joined_ = 0;
};

}  // namespace

Result<JoinedSeries> JoinSeries(const std::string& anyFile, const std::string& outPath,
                                AnnotationStore* db) {
    std::optional<std::string> base = SeriesBaseOf(anyFile);
    if (!base)
        return Status::Failure(anyFile + " non è un file di una serie (NOME_AAAA-MM-GG_hhmm.txt)");
    const std::vector<std::string> files =
        RecordingSeries::Named(*base, 3600).value().existingFiles();
    if (files.empty())
        return Status::Failure(anyFile + ": nessun file della serie");
    ExportSource first;
    if (Status opened = first.open(files.front()); !opened)
        return opened;
    const RecordingTiming timing = first.timing();
    RecordingWriter writer;
    // A failed start is returned directly, not through the fail helper below: under KeepExisting
    // the name may already belong to another recording, and fail would remove that file.
    if (Status started =
            writer.start(outPath, ReplacePolicy::KeepExisting, HeaderComment(first.header()),
                         SettingsOf(first.header()), timing.start);
        !started)
        return started;
    JoinWriter join(writer, timing.start, timing.samplesPerSecond);
    const int64_t origin = CalendarSeconds(timing.start);
    // A join that cannot finish leaves no part of a recording behind.
    auto fail = [&](Status status) {
        writer.stop();
        std::remove(outPath.c_str());
        RemoveRecordingTail(outPath);
        return status;
    };
    for (const std::string& file : files) {
        ExportSource source;
        if (Status opened = source.open(file); !opened)
            return fail(opened);
        if (source.timing().samplesPerSecond != timing.samplesPerSecond)
            return fail(Status::Failure(
                file + " ha un'altra frequenza di campionamento: la serie non si unisce"));
        // Without a database this stays empty, so the timeline has no gaps and each sample's tick
        // within the file equals its index.
        ExportAnnotations stored;
        if (db != nullptr) {
            Result<ExportAnnotations> loaded = LoadExportAnnotations(*db, FileTitle(file));
            if (!loaded)
                return fail(loaded.status());
            stored = loaded.value();
        }
        const SampleTimeline timeline(stored.gaps, source.totalSamples());
        std::map<int64_t, std::string> markAt;  // first sample of a marked record
        // Marks without a record, or on a record below 2, name no samples and are dropped. emplace
        // keeps the first of several marks on one record.
        for (const MarkListRow& mark : stored.marks) {
            if (mark.record && *mark.record >= 2)
                markAt.emplace(SampleIndexOf(*mark.record, 1), mark.note.value_or(""));
        }
        const int64_t offset =
            std::llround(static_cast<double>(CalendarSeconds(source.timing().start) - origin) *
                         timing.samplesPerSecond);
        std::vector<RecordingRecord> records;
        auto addRecord = [&](const RecordingRecord& record, int count,
                             int64_t firstSample) -> Status {
            for (int j = 1; j <= count; ++j) {
                const int64_t sample = firstSample + j - 1;
                const ChannelSamples samples{GetSample(record, 1, j), GetSample(record, 2, j),
                                             GetSample(record, 3, j), GetSample(record, 4, j)};
                std::optional<std::string> mark;
                if (auto found = markAt.find(sample); found != markAt.end())
                    mark = found->second;
                if (Status added = join.add(samples, offset + timeline.tickOf(sample), mark);
                    !added)
                    return added;
            }
            return {};
        };
        // Records are read up to 64 at a time: 130 records take reads of 64, 64 and 2. Here r
        // counts data records from 1, so record r begins at sample (r - 1) * kBlockLength.
        for (int64_t r = 1; r <= source.dataRecords(); r += 64) {
            const int64_t count = std::min<int64_t>(64, source.dataRecords() - r + 1);
            if (Status read = source.read(r, count, records); !read)
                return fail(read);
            for (int64_t k = 0; k < count; ++k) {
                if (Status added = addRecord(records[static_cast<size_t>(k)], kBlockLength,
                                             (r - 1 + k) * kBlockLength);
                    !added)
                    return fail(added);
            }
        }
        // The tail's samples follow the last full record without padding, so the next file's
        // samples go on in the same joined block.
        if (source.tail()) {
            if (Status added = addRecord(source.tail()->record, source.tail()->samples,
                                         source.dataRecords() * kBlockLength);
                !added)
                return fail(added);
        }
    }
    if (Status finished = join.finish(); !finished)
        return fail(finished);
    writer.stop();
    JoinedSeries made{static_cast<int>(files.size()), join.samples(),
                      static_cast<int>(join.gaps.size()), static_cast<int>(join.marks.size())};
    // The recording is complete here, so a database failure is returned directly and not through
    // fail: the file stays.
    if (db != nullptr) {
        const std::string title = FileTitle(outPath);
        // Gaps stored under this title for an earlier recording would otherwise mix with the new
        // ones.
        if (Status cleared = db->deleteGaps(title); !cleared)
            return cleared;
        for (const RecordingGap& gap : join.gaps) {
            if (Status stored = StoreRecordingGap(*db, title, gap); !stored)
                return stored;
        }
        for (const auto& [record, comment] : join.marks) {
            if (Status added = db->addMark(title, static_cast<int32_t>(record)); !added)
                return added;
            if (!comment.empty()) {
                if (Status noted = db->setMarkNote(title, static_cast<int32_t>(record), comment);
                    !noted)
                    return noted;
            }
        }
    }
    return made;
}

}  // namespace virelo
