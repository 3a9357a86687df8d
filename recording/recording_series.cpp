/*
 * Builds the file names of a split recording from start times, and parses such names to find, sort
 * and follow the files on disk. No list of files is kept: existingFiles, and NextFileOfSeries
 * through it, read the folder on each call and recognise files by SeriesNameEnd. The code that
 * writes names, SeriesNameEnd and the sort key must therefore agree on one pattern. LastSampleTime
 * and OutageGap serve a restart: the first finds when the old file stopped, the second turns the
 * distance to the new first tick into a gap.
 */
#include "recording/recording_series.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "recording/channel_wav_files.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"
#include "recording/recording_probe.h"
#include "recording/recording_tail.h"
#include "recording/recording_timing.h"

namespace virelo {
namespace {

constexpr std::string_view kExtension = ".txt";
// "_YYYY-MM-DD_HHMM": what a series adds to its name before the extension.
constexpr size_t kDatePartLength = 16;
// Names tried for one start before giving up.
constexpr int kMaxNameNumber = 99;
constexpr int64_t kLongestPeriodSeconds = 7 * 24 * 3600;

bool AllDigits(std::string_view text) {
    // The test for empty text is needed because all_of is true for an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The part of a file title after its series name: "_YYYY-MM-DD_HHMM", then
// optionally "SS", then (after seconds) optionally "-N", then ".txt". Where the series
// name ends, or nothing when the title is no series file's.
std::optional<size_t> SeriesNameEnd(std::string_view title) {
    if (title.size() < kExtension.size() || title.substr(title.size() - 4) != kExtension)
        return std::nullopt;
    std::string_view stem = title.substr(0, title.size() - 4);
    // A number is taken off only when it has one or two digits and an underscore stands seven
    // places before the dash, as in "_000030-2". This keeps the date's own dashes from being read
    // as the start of a number.
    if (size_t dash = stem.rfind('-'); dash != std::string_view::npos && dash + 1 < stem.size() &&
                                       AllDigits(stem.substr(dash + 1)) &&
                                       stem.size() - dash <= 3 && dash >= 7 &&
                                       stem[dash - 7] == '_') {
        stem = stem.substr(0, dash);  // "-N" after the time
    }
    for (size_t timeLength : {4u, 6u}) {
        if (stem.size() < 12 + timeLength)
            continue;
        // For "serra-a_2026-12-15_0000", 23 characters long, at is 23 - 4 - 12 = 7, the length of
        // the series name. Digits and punctuation are checked, not calendar ranges, and at > 0
        // refuses a title with no series name.
        const size_t at = stem.size() - timeLength - 12;  // at the '_' before the date
        std::string_view part = stem.substr(at);
        if (part[0] == '_' && AllDigits(part.substr(1, 4)) && part[5] == '-' &&
            AllDigits(part.substr(6, 2)) && part[8] == '-' && AllDigits(part.substr(9, 2)) &&
            part[11] == '_' && AllDigits(part.substr(12)) && at > 0)
            return at;
    }
    return std::nullopt;
}

}  // namespace

Result<RecordingSeries> RecordingSeries::Named(std::string_view path, int64_t periodSeconds) {
    std::string base(path);
    if (base.size() > kExtension.size() && base.substr(base.size() - 4) == kExtension)
        base.resize(base.size() - 4);
    const std::string name = FileTitle(base);
    if (name.empty() || name == "." || name == "..")
        return Status::Failure("la serie vuole un nome di file, non '" + std::string(path) + "'");
    // The longest name a file of the series gets: seconds and "-99".
    const size_t longest = CountCharacters(name) + kDatePartLength + 2 + 3 + kExtension.size();
    if (longest > kMaxFileTitleLength) {
        // The 9 is two digits of seconds, three characters of "-99" and four of ".txt", so the
        // limit in the message is the one just checked.
        return Status::Failure("il nome della serie '" + name + "' è troppo lungo: al massimo " +
                               std::to_string(kMaxFileTitleLength - kDatePartLength - 9) +
                               " caratteri");
    }
    if (periodSeconds < 1 || periodSeconds > kLongestPeriodSeconds)
        return Status::Failure("la durata di un file della serie va da 1 s a una settimana");
    return RecordingSeries(std::move(base), periodSeconds);
}

std::string RecordingSeries::fileFor(const LocalDateTime& start, bool withSeconds) const {
    char part[32];
    std::snprintf(part, sizeof part, "_%04d-%02d-%02d_%02d%02d", start.year, start.month, start.day,
                  start.hour, start.minute);
    std::string name = base_ + part;
    if (withSeconds) {
        std::snprintf(part, sizeof part, "%02d", start.second);
        name += part;
    }
    return name + std::string(kExtension);
}

Result<std::string> RecordingSeries::freeFileFor(const LocalDateTime& start) const {
    // A period such as 90 s leaves 30 over, so its files can start inside a minute and carry
    // seconds from the first try.
    const bool wholeMinutes = periodSeconds_ % 60 == 0;
    if (std::string plain = fileFor(start, !wholeMinutes); RecordingNamesFree(plain))
        return plain;
    std::string withSeconds = fileFor(start, true);
    if (RecordingNamesFree(withSeconds))
        return withSeconds;
    const std::string stem = withSeconds.substr(0, withSeconds.size() - kExtension.size());
    for (int number = 2; number <= kMaxNameNumber; ++number) {
        std::string numbered = stem + "-" + std::to_string(number) + std::string(kExtension);
        if (RecordingNamesFree(numbered))
            return numbered;
    }
    return Status::Failure("nessun nome libero per il file della serie che inizia alle " +
                           FormatDateTime(start) + " in " + base_);
}

std::vector<std::string> RecordingSeries::existingFiles() const {
    const size_t slash = base_.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : base_.substr(0, slash + 1);
    const std::string name = FileTitle(base_);
    std::vector<std::string> files;
    // A folder that cannot be opened gives an empty list, which the caller cannot tell from a
    // series with no files.
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent* entry = readdir(dir)) {
        std::string_view title = entry->d_name;
        std::optional<size_t> end = SeriesNameEnd(title);
        // The whole name must match, so "serra-a" does not collect the files of "serra-a-b".
        if (end && title.substr(0, *end) == name) {
            files.push_back(slash == std::string::npos ? std::string(title)
                                                       : folder + std::string(title));
        }
    }
    closedir(dir);
    // "_YYYY-MM-DD_HHMM" sorts by time; seconds and numbers after it keep
    // the order of names taken within one minute.
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        // The key is the path up to the date, the time filled to six digits, the length of the
        // time as written, and the number. "_0000" gives ("000000", 4, 1), "_000000" gives
        // ("000000", 6, 1) and "_000000-2" gives ("000000", 6, 2), so they sort in that order. The
        // number is compared as an integer, which puts "-10" after "-2".
        auto key = [](const std::string& path) {
            std::string stem = path.substr(0, path.size() - kExtension.size());
            const size_t dash = stem.rfind('-');
            int number = 1;
            if (dash != std::string::npos && dash + 4 > stem.size() &&
                AllDigits(std::string_view(stem).substr(dash + 1))) {
                number = std::stoi(stem.substr(dash + 1));
                stem.resize(dash);
            }
            const size_t underscore = stem.rfind('_');
            std::string time = stem.substr(underscore + 1);
            const size_t plainFirst = time.size();  // the name without seconds first
            time.resize(6, '0');
            return std::make_tuple(stem.substr(0, underscore), time, plainFirst, number);
        };
        return key(a) < key(b);
    });
    return files;
}

int64_t RecordingSeries::slotOf(const LocalDateTime& time) const {
    // Rounds down on both sides of zero. With a period of 3600, -1 gives -((1 + 3599) / 3600) =
    // -1; plain division would give 0 and merge the hour before zero with the one after it.
    const int64_t seconds = CalendarSeconds(time);
    return seconds >= 0 ? seconds / periodSeconds_
                        : -((-seconds + periodSeconds_ - 1) / periodSeconds_);
}

std::optional<int64_t> ParseSplitPeriod(std::string_view text) {
    if (text == "hour")
        return 3600;
    if (text == "day")
        return 24 * 3600;
    // Eight characters leave at most seven digits, so neither stoll nor the multiplication by 3600
    // can overflow.
    if (text.size() < 2 || text.size() > 8)
        return std::nullopt;
    const char unit = text.back();
    std::string_view number = text.substr(0, text.size() - 1);
    if (!AllDigits(number))
        return std::nullopt;
    const int64_t count = std::stoll(std::string(number));
    int64_t seconds = 0;
    switch (unit) {
        case 's':
            seconds = count;
            break;
        case 'm':
            seconds = count * 60;
            break;
        case 'h':
            seconds = count * 3600;
            break;
        default:
            return std::nullopt;
    }
    // "0s" is refused; "168h" is 604800 s and just passes, "169h" does not.
    if (seconds < 1 || seconds > kLongestPeriodSeconds)
        return std::nullopt;
    return seconds;
}

bool IsSeriesFileName(std::string_view path) {
    return SeriesNameEnd(FileTitle(path)).has_value();
}

std::optional<std::string> SeriesBaseOf(std::string_view path) {
    const std::string title = FileTitle(path);
    std::optional<size_t> end = SeriesNameEnd(title);
    if (!end)
        return std::nullopt;
    // The folder is what remains when the title's length is taken off the end of path, so this
    // relies on FileTitle returning the path's last part unchanged.
    return std::string(path.substr(0, path.size() - title.size())) + title.substr(0, *end);
}

std::optional<std::string> NextFileOfSeries(const std::string& path) {
    std::optional<std::string> base = SeriesBaseOf(path);
    if (!base)
        return std::nullopt;
    // The period has no effect here, since existingFiles works from the base alone; 3600 is simply
    // a value that Named accepts.
    Result<RecordingSeries> series = RecordingSeries::Named(*base, 3600);
    if (!series)
        return std::nullopt;
    const std::vector<std::string> files = series.value().existingFiles();
    // Comparing i + 1 avoids a wrap below zero on an empty list. The last file, or a path not
    // found in the folder, falls through to nothing.
    for (size_t i = 0; i + 1 < files.size(); ++i) {
        if (FileTitle(files[i]) == FileTitle(path))
            return files[i + 1];
    }
    return std::nullopt;
}

Result<LocalDateTime> LastSampleTime(const std::string& path) {
    Result<RecordingRecord> header = ReadRecordingHeader(path);
    if (!header)
        return header.status();
    std::optional<RecordingTiming> timing = ParseRecordingTiming(HeaderSettings(header.value()));
    if (!timing)
        return Status::Failure(path + ": l'intestazione non dice quando la registrazione inizia");
    RecordingFile file;
    if (Status opened = file.openForReading(path); !opened)
        return opened;
    const int64_t records = file.countRecords();
    // A tail that fails to read is not fatal here: the search goes on with the last whole record.
    // The record count lets ReadRecordingTail ignore a tail that does not follow this recording.
    if (Result<std::optional<RecordingTail>> tail = ReadRecordingTail(path, records);
        tail && tail.value()) {
        if (std::optional<LocalDateTime> stamp = ReadStampDateTime(tail.value()->record))
            return *stamp;
    }
    RecordingRecord last;
    // Record 1 is the header, so there is a stamp to look for from record 2 on. When no stamp can
    // be read, the start is returned even if the file holds samples.
    if (records >= 2 && file.readRecord(records, last).ok()) {
        if (std::optional<LocalDateTime> stamp = ReadStampDateTime(last))
            return *stamp;
    }
    return timing->start;
}

std::optional<RecordingGap> OutageGap(const LocalDateTime& lastSample,
                                      const LocalDateTime& firstTick, double samplesPerSecond) {
    const double seconds = static_cast<double>(SecondsBetween(lastSample, firstTick));
    // Both ends are recorded ticks, so one fewer than the distance is missing: 10 s at 100 a
    // second is 1000 ticks, 999 of them missing. Equal times give -1 and so no gap.
    const int64_t missing = std::llround(seconds * samplesPerSecond) - 1;
    if (missing <= 0)
        return std::nullopt;
    const int64_t periodMs = std::llround(1000.0 / samplesPerSecond);
    RecordingGap gap;
    // The gap stands before the first sample of the first data record, and its times lie one
    // sample period inside the two recorded ends.
    gap.record = 2;
    gap.position = 1;
    gap.missingSamples = missing;
    gap.start = IsoTimeText(lastSample, periodMs);
    gap.end = IsoTimeText(firstTick, -periodMs);
    return gap;
}

int64_t SecondsBetween(const LocalDateTime& a, const LocalDateTime& b) {
    return CalendarSeconds(b) - CalendarSeconds(a);
}

}  // namespace virelo
