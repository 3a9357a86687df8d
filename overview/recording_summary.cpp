/*
 * Builds the lowest and highest value of four channels for each second and minute of a recording,
 * and keeps the per-second part in a file beside it so that later loads can read just the new
 * records. Summarise() opens the recording, decides whether the stored summary is kept, continued
 * or dropped, then runs AddRecords(), Store(), AddTail() and MakeMinutes() in that order.
 * SummaryBuilder finds its starting place from the summary's own sample count, which is what makes
 * continuing possible. A leading mark and a closing checksum guard the stored file.
 */
#include "overview/recording_summary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/byte_figures.h"
#include "export/sample_timeline.h"
#include "recording/file_io.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_probe.h"
#include "recording/recording_tail.h"
#include "recording/recording_timing.h"

namespace virelo {
namespace {

// The first bytes of a stored summary. A change to the layout written by Serialised() needs a new
// value here, or an older file could be read with the wrong fields.
constexpr char kMagic[8] = {'V', 'I', 'R', 'S', 'U', 'M', '1', '\n'};
// Records read at a time.
constexpr int64_t kChunkRecords = 256;

// Xors in each byte, then multiplies modulo 2^64. Passing an earlier result as hash continues it
// over more data. Stored files hold these values, so changing a constant makes them fail their
// checksum.
uint64_t Fnv(const void* data, size_t size, uint64_t hash = 1469598103934665603ULL) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ULL;
    }
    return hash;
}

uint64_t GapsHash(const std::vector<RecordingGap>& gaps) {
    uint64_t hash = Fnv("gaps", 4);
    for (const RecordingGap& gap : gaps) {
        const int64_t fields[] = {gap.record, gap.position, gap.missingSamples};
        hash = Fnv(fields, sizeof fields, hash);
    }
    return hash;
}

// What the stored summary was made from.
struct Provenance {
    int64_t fileSize = 0;
    int64_t mtimeNs = 0;
    uint64_t gapsHash = 0;
    uint64_t lastRecordHash = 0;  // of the last record summarised (the header when none)
};

struct Stored {
    Provenance made;
    RecordingSummary summary;
};

// The lowest and highest of n bytes.
ValueRange RangeOf(const uint8_t* bytes, int64_t n) {
    const ByteFigures figures = FiguresOfBytes(bytes, n);
    return ValueRange{figures.low, figures.high};
}

// Adds samples to the per-second ranges at their ticks.
class SummaryBuilder {
  public:
    SummaryBuilder(RecordingSummary& summary, const std::vector<RecordingGap>& gaps,
                   int64_t totalSamples)
        : summary_(summary), timeline_(gaps, totalSamples) {
        tick_ = timeline_.tickOf(summary.samples);
        gapIndex_ = 0;
        const auto& all = timeline_.gaps();
        // Gaps at or before the starting sample are passed over here, their missing samples being
        // left to tickOf(); add() would otherwise count them a second time.
        while (gapIndex_ < all.size() && all[gapIndex_].sample <= summary.samples)
            ++gapIndex_;
        second_ = SecondOf(tick_);
        nextSecondTick_ = FirstTickOf(second_ + 1);
    }

    // count samples of a data record's bytes (512, or the tail's): run by
    // run of samples that share a second and no gap.
    void add(const uint8_t* record, int count) {
        const auto& gaps = timeline_.gaps();
        int j = 0;
        while (j < count) {
            const int64_t sample = summary_.samples + j;
            // The missing samples push the tick on before the second is looked up, so seconds
            // wholly inside the gap are never touched and stay empty.
            if (gapIndex_ < gaps.size() && gaps[gapIndex_].sample == sample)
                tick_ += gaps[gapIndex_++].missing;
            if (tick_ >= nextSecondTick_) {
                second_ = SecondOf(tick_);
                nextSecondTick_ = FirstTickOf(second_ + 1);
            }
            // A run ends with the block, the second or the next gap, whichever is first. At 100
            // samples a second, a 512-sample record from tick 0 gives five runs of 100 and one of
            // 12, and the next record begins with a run of 88.
            int64_t run = std::min<int64_t>(count - j, nextSecondTick_ - tick_);
            if (gapIndex_ < gaps.size())
                run = std::min(run, gaps[gapIndex_].sample - sample);
            // Rounding in the two floating-point conversions could leave no tick before the next
            // second; a run of at least one keeps the loop moving.
            run = std::max<int64_t>(run, 1);
            if (static_cast<int64_t>(summary_.seconds.size()) <= second_)
                summary_.seconds.resize(static_cast<size_t>(second_ + 1));
            ChannelRanges& ranges = summary_.seconds[static_cast<size_t>(second_)];
            for (int channel = 1; channel <= 4; ++channel) {
                const uint8_t* bytes = record + (FieldOfChannel(channel) - 1) * kFieldSize + j;
                ranges[static_cast<size_t>(channel - 1)].add(RangeOf(bytes, run));
            }
            j += static_cast<int>(run);
            tick_ += run;
        }
        summary_.samples += count;
    }

  private:
    int64_t SecondOf(int64_t tick) const {
        return static_cast<int64_t>(
            std::floor(static_cast<double>(tick) / summary_.samplesPerSecond));
    }
    // Rounds up where SecondOf() rounds down, so both agree on the border: at 128.5 samples a
    // second, second 1 begins at tick 129, and tick 128 still falls in second 0.
    int64_t FirstTickOf(int64_t second) const {
        return static_cast<int64_t>(
            std::ceil(static_cast<double>(second) * summary_.samplesPerSecond));
    }

    RecordingSummary& summary_;
    SampleTimeline timeline_;
    int64_t tick_ = 0;
    size_t gapIndex_ = 0;
    int64_t second_ = 0;
    int64_t nextSecondTick_ = 0;
};

void MakeMinutes(RecordingSummary& summary) {
    // Rounded up, so 61 seconds make two minutes. Empty seconds add nothing, and a minute made
    // only of them stays empty.
    summary.minutes.assign((summary.seconds.size() + 59) / 60, ChannelRanges{});
    for (size_t s = 0; s < summary.seconds.size(); ++s) {
        for (size_t c = 0; c < 4; ++c)
            summary.minutes[s / 60][c].add(summary.seconds[s][c]);
    }
}

struct Opened {
    RecordingFile file;
    RecordingTiming timing;
    Provenance now;
};

Result<Opened> OpenRecording(const std::string& path, const std::vector<RecordingGap>& gaps) {
    Result<RecordingRecord> header = ReadRecordingHeader(path);
    if (!header)
        return header.status();
    std::optional<RecordingTiming> timing = ParseRecordingTiming(HeaderSettings(header.value()));
    if (!timing)
        return Status::Failure(path +
                               ": l'intestazione non dice quando inizia né quanti campioni al "
                               "secondo ha");
    Opened opened;
    opened.timing = *timing;
    // Size and time are taken before the data records are counted and read. If the recording grows
    // meanwhile, the stored summary carries the older figures and the next load looks for added
    // records.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return Status::Failure(path + ": " + std::strerror(errno));
    opened.now.fileSize = info.st_size;
    opened.now.mtimeNs =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    opened.now.gapsHash = GapsHash(gaps);
    if (Status status = opened.file.openForReading(path); !status)
        return status;
    return opened;
}

// Summarises data records from summary.records + 1 to the file's last.
Status AddRecords(RecordingFile& file, RecordingSummary& summary,
                  const std::vector<RecordingGap>& gaps, uint64_t& lastRecordHash) {
    // File record 1 is the header, so data record n is file record n + 1, and a file with its
    // header alone gives 0.
    const int64_t records = file.countRecords() - 1;
    const int64_t total = std::max<int64_t>(records, 0) * kBlockLength + kBlockLength;
    SummaryBuilder builder(summary, gaps, total);
    std::vector<uint8_t> chunk;
    // With 600 new records the chunks are 256, 256 and 88. The record count and the hash move on
    // after a whole chunk is added; with nothing new both stay as they were.
    for (int64_t first = summary.records + 1; first <= records; first += kChunkRecords) {
        const int64_t count = std::min(kChunkRecords, records - first + 1);
        chunk.resize(static_cast<size_t>(count * kRecordSize));
        if (Status read = ReadAllAt(file.fd(), chunk.data(), chunk.size(), RecordOffset(first + 1),
                                    file.path());
            !read)
            return read;
        for (int64_t r = 0; r < count; ++r)
            builder.add(chunk.data() + r * kRecordSize, kBlockLength);
        summary.records = first + count - 1;
        lastRecordHash = Fnv(chunk.data() + (count - 1) * kRecordSize, kRecordSize);
    }
    return {};
}

uint64_t RecordHash(const RecordingFile& file, int64_t record) {
    RecordingRecord bytes;
    if (!file.readRecord(record, bytes).ok())
        return 0;
    return Fnv(bytes.bytes.data(), kRecordSize);
}

template <typename T>
void Put(std::string& out, const T& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool Get(const std::string& in, size_t& at, T& value) {
    if (at + sizeof value > in.size())
        return false;
    std::memcpy(&value, in.data() + at, sizeof value);
    at += sizeof value;
    return true;
}

// Numbers go out in the machine's own byte order, and each second takes 8 bytes. The minutes are
// left out, since MakeMinutes() derives them. The checksum covers everything before it, so it must
// be put last.
std::string Serialised(const Stored& stored) {
    std::string out(kMagic, sizeof kMagic);
    Put(out, stored.made);
    const RecordingSummary& s = stored.summary;
    Put(out, s.samplesPerSecond);
    const int32_t start[] = {s.start.year, s.start.month,  s.start.day,
                             s.start.hour, s.start.minute, s.start.second};
    Put(out, start);
    Put(out, s.records);
    Put(out, s.samples);
    Put(out, static_cast<int64_t>(s.seconds.size()));
    if (!s.seconds.empty())
        out.append(reinterpret_cast<const char*>(s.seconds.data()),
                   s.seconds.size() * sizeof(ChannelRanges));
    Put(out, Fnv(out.data(), out.size()));
    return out;
}

std::optional<Stored> Parse(const std::string& in) {
    if (in.size() < sizeof kMagic + sizeof(uint64_t) ||
        std::memcmp(in.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    uint64_t checksum = 0;
    std::memcpy(&checksum, in.data() + in.size() - sizeof checksum, sizeof checksum);
    if (Fnv(in.data(), in.size() - sizeof checksum) != checksum)
        return std::nullopt;
    Stored stored;
    size_t at = sizeof kMagic;
    int32_t start[6];
    int64_t count = 0;
    RecordingSummary& s = stored.summary;
    // Dividing avoids the overflow that multiplying a huge count could cause. The bytes left still
    // include the checksum's 8, so a count one too large passes here; its copy stays inside the
    // buffer and the exact length test below rejects it.
    if (!Get(in, at, stored.made) || !Get(in, at, s.samplesPerSecond) || !Get(in, at, start) ||
        !Get(in, at, s.records) || !Get(in, at, s.samples) || !Get(in, at, count) || count < 0 ||
        static_cast<uint64_t>(count) > (in.size() - at) / sizeof(ChannelRanges))
        return std::nullopt;
    s.start = LocalDateTime{start[0], start[1], start[2], start[3], start[4], start[5]};
    s.seconds.resize(static_cast<size_t>(count));
    if (!s.seconds.empty())
        std::memcpy(s.seconds.data(), in.data() + at, s.seconds.size() * sizeof(ChannelRanges));
    if (at + s.seconds.size() * sizeof(ChannelRanges) + sizeof checksum != in.size())
        return std::nullopt;
    return stored;
}

std::optional<Stored> ReadStored(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    return Parse(bytes);
}

// Written under a temporary name and renamed: a reader never sees half a
// summary. A folder that takes no files keeps none.
void Store(const std::string& path, const Stored& stored) {
    // The process id keeps two programs storing the same summary apart, and staying in the same
    // folder lets rename() replace the old file in one step.
    const std::string temporary = path + "." + std::to_string(getpid()) + ".tmp";
    const std::string bytes = Serialised(stored);
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return;
    const bool written = WriteAllAt(fd, bytes.data(), bytes.size(), 0, temporary).ok();
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0)
        unlink(temporary.c_str());
}

bool SameStart(const LocalDateTime& a, const LocalDateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

// Adds the samples after the last whole record. They go in only when every whole record is
// summarised, as the builder places them straight after summary.samples. The record count stays
// unchanged.
Status AddTail(const std::string& path, const RecordingFile& file, RecordingSummary& summary,
               const std::vector<RecordingGap>& gaps) {
    Result<std::optional<RecordingTail>> tail = ReadRecordingTail(path, file.countRecords());
    if (!tail)
        return tail.status();
    if (tail.value() && summary.records == file.countRecords() - 1) {
        SummaryBuilder builder(summary, gaps, summary.samples + tail.value()->samples + 1);
        builder.add(tail.value()->record.bytes.data(), tail.value()->samples);
    }
    return {};
}

Result<RecordingSummary> Summarise(const std::string& path, const std::vector<RecordingGap>& gaps,
                                   bool useStored) {
    Result<Opened> opened = OpenRecording(path, gaps);
    if (!opened)
        return opened.status();
    Opened& o = opened.value();
    std::optional<Stored> stored = useStored ? ReadStored(SummaryPath(path)) : std::nullopt;
    bool changed = true;
    // The gaps, rate and start must match, since they decide which second a sample falls in. The
    // summary may not cover more records than the file has, and its samples must be whole blocks.
    if (stored && stored->made.gapsHash == o.now.gapsHash &&
        stored->summary.samplesPerSecond == o.timing.samplesPerSecond &&
        SameStart(stored->summary.start, o.timing.start) &&
        stored->summary.records <= o.file.countRecords() - 1 &&
        stored->summary.samples == stored->summary.records * kBlockLength) {
        // A summary of 10 records is continued when file record 11, the last it covers, still has
        // the stored hash; AddRecords() then reads from data record 11. With 0 records the header
        // is compared.
        if (stored->made.fileSize == o.now.fileSize && stored->made.mtimeNs == o.now.mtimeNs)
            changed = false;  // the recording as it was
        else if (RecordHash(o.file, stored->summary.records + 1) != stored->made.lastRecordHash)
            stored.reset();  // changed, not only grown
    } else {
        stored.reset();
    }
    if (!stored) {
        stored.emplace();
        stored->summary.start = o.timing.start;
        stored->summary.samplesPerSecond = o.timing.samplesPerSecond;
        stored->made.lastRecordHash = RecordHash(o.file, 1);
    }
    if (changed) {
        if (Status added = AddRecords(o.file, stored->summary, gaps, stored->made.lastRecordHash);
            !added)
            return added;
        stored->made.fileSize = o.now.fileSize;
        stored->made.mtimeNs = o.now.mtimeNs;
        stored->made.gapsHash = o.now.gapsHash;
        if (useStored)
            Store(SummaryPath(path), *stored);
    }
    // Only after Store() may the tail go in: its samples would break the whole-block rule checked
    // above, and would be counted again once their record is complete.
    RecordingSummary summary = std::move(stored->summary);
    if (Status tail = AddTail(path, o.file, summary, gaps); !tail)
        return tail;
    MakeMinutes(summary);
    return summary;
}

}  // namespace

std::string SummaryPath(const std::string& recordingPath) {
    return recordingPath + ".sommario";
}

Result<RecordingSummary> LoadRecordingSummary(const std::string& path,
                                              const std::vector<RecordingGap>& gaps) {
    return Summarise(path, gaps, true);
}

Result<RecordingSummary> BuildRecordingSummary(const std::string& path,
                                               const std::vector<RecordingGap>& gaps) {
    return Summarise(path, gaps, false);
}

}  // namespace virelo
