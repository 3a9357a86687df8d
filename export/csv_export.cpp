/*
 * Writes a recording as three CSV files: one row per sample, a list of marks and a table of facts
 * about the recording. begin opens the source, fixes the separators and the voltage texts, and
 * completes the two small files; step appends sample rows in bounded batches; finish writes what
 * remains, adds the partial last record and commits the three staged files together. A failure
 * while creating, reading or writing goes through fail, which drops the staged files and closes
 * the source, so a new begin is needed after it.
 */
#include "export/csv_export.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "export/edf_format.h"
#include "recording/recording_header.h"

namespace virelo {
namespace {

// Bounds how many records, and the text of their rows, are held in memory at once.
constexpr int64_t kCsvRecordsPerRead = 64;
constexpr std::string_view kLineEnd = "\r\n";

// Appends ms as seconds, as SecondsText writes them, without a temporary
// string: this runs once per row.
void AppendSeconds(std::string& out, int64_t ms, char decimalSign) {
    char text[32];
    auto [end, error] = std::to_chars(text, text + sizeof text, ms / 1000);
    (void)error;  // 32 characters hold any int64_t
    // Trailing zeros are left out: 12000 gives 12, 12500 gives 12.5 and 12050 gives 12.05. ms must
    // not be negative, or the remainder would yield characters below '0'.
    int fraction = static_cast<int>(ms % 1000);
    if (fraction != 0) {
        *end++ = decimalSign;
        *end++ = static_cast<char>('0' + fraction / 100);
        fraction %= 100;
        if (fraction != 0) {
            *end++ = static_cast<char>('0' + fraction / 10);
            fraction %= 10;
            if (fraction != 0)
                *end++ = static_cast<char>('0' + fraction);
        }
    }
    out.append(text, end);
}

bool EndsWithCsv(std::string_view path) {
    if (path.size() < 4)
        return false;
    std::string_view end = path.substr(path.size() - 4);
    // Setting bit 0x20 folds ASCII capitals to small letters, so .CSV and .Csv match too.
    return end[0] == '.' && (end[1] | 0x20) == 'c' && (end[2] | 0x20) == 's' &&
           (end[3] | 0x20) == 'v';
}

}  // namespace

std::string MarksCsvPath(std::string_view csvPath) {
    // run.csv gives run_marks.csv; a path with another ending keeps it, so run.txt gives
    // run.txt_marks.csv.
    std::string_view stem = EndsWithCsv(csvPath) ? csvPath.substr(0, csvPath.size() - 4) : csvPath;
    return std::string(stem) + "_marks.csv";
}

std::string CsvField(std::string_view text, char separator) {
    // The closing zero ends the set for find_first_of and is not itself searched for. The
    // separator in use decides: a comma forces quotes in the comma style but not in the semicolon
    // style.
    const char special[] = {separator, '"', '\r', '\n', '\0'};
    if (text.find_first_of(special) == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string InfoCsvPath(std::string_view csvPath) {
    std::string_view stem = EndsWithCsv(csvPath) ? csvPath.substr(0, csvPath.size() - 4) : csvPath;
    return std::string(stem) + "_info.csv";
}

Status CsvExport::begin(const std::string& recordingPath, const std::string& outPath,
                        const ExportAnnotations& annotations, const ExportOptions& options) {
    // Drops whatever an earlier run left open, so the same object can begin again at any point.
    abandon();
    options_ = options;
    summary_ = {};
    // Written as a negation so that NaN is refused along with zero and negative ranges.
    if (!(options.voltRange > 0))
        return Status::Failure("Fondo scala in volt non valido");
    if (Status status = source_.open(recordingPath); !status.ok())
        return status;
    const bool italian = options.csvStyle == CsvStyle::Italian;
    separator_ = italian ? ';' : ',';
    decimalSign_ = italian ? ',' : '.';
    // A sample is one byte, so its 256 possible voltages are turned into text once and only looked
    // up per row. With a range of 5, byte 128 stands for 128 * 5 / 256 = 2.5 volts. The decimal
    // sign must be set before this loop.
    for (int value = 0; value < 256; ++value)
        volts_[static_cast<size_t>(value)] =
            decimal(DecimalText(value * options.voltRange / 256.0));

    if (Status status = data_.create(outPath); !status.ok())
        return fail(status);
    std::string header = headerRow(kCsvHeader);
    if (Status status = data_.append(header); !status.ok())
        return fail(status);

    // Has to stand before the marks and info rows are built, since both read the timeline. The
    // cached second of -1 matches no row's second, so the first row works out its date afresh.
    timeline_ = SampleTimeline(annotations.gaps, source_.totalSamples());
    cachedSecond_ = -1;
    // The marks are few: their file is complete before the first sample row.
    if (Status status = marks_.create(MarksCsvPath(outPath)); !status.ok())
        return fail(status);
    std::string rows = headerRow(kMarksCsvHeader);
    for (const MarkListRow& mark : annotations.marks) {
        // A mark without a record number keeps both fields empty.
        if (mark.record)
            rows += std::to_string(*mark.record);
        rows += separator_;
        // A record number below 2 is still listed, but its time field stays empty; the separators
        // are written either way, so the columns stay aligned.
        if (mark.record && *mark.record >= 2) {
            const int64_t sample = SampleIndexOf(*mark.record, 1);
            AppendSeconds(rows, source_.timing().tickOffsetMs(timeline_.tickOf(sample)),
                          decimalSign_);
        }
        rows += separator_ + CsvField(mark.note.value_or(""), separator_) + std::string(kLineEnd);
    }
    // The marks file lists every mark, also one beyond the data.
    summary_.marksExported = static_cast<int>(annotations.marks.size());
    if (Status status = marks_.append(rows); !status.ok())
        return fail(status);
    if (Status status = info_.create(InfoCsvPath(outPath)); !status.ok())
        return fail(status);
    if (Status status = info_.append(infoRows(annotations)); !status.ok())
        return fail(status);
    // Data records are counted from 1 here, while sample indices start at 0.
    next_ = 1;
    running_ = true;
    return {};
}

std::string CsvExport::headerRow(std::string_view plainHeader) const {
    std::string row(plainHeader);
    // Every comma is taken for a separator, so a column name in the plain header cannot contain
    // one.
    std::replace(row.begin(), row.end(), ',', separator_);
    return row + std::string(kLineEnd);
}

std::string CsvExport::decimal(std::string number) const {
    std::replace(number.begin(), number.end(), '.', decimalSign_);
    return number;
}

std::string CsvExport::infoRows(const ExportAnnotations& annotations) const {
    const RecordingTiming& timing = source_.timing();
    std::string rows = headerRow(kInfoCsvHeader);
    auto row = [&](std::string_view field, const std::string& value) {
        // Values go through CsvField because a comment or note may hold separators, quotes or line
        // breaks, and a decimal comma would otherwise split a field in the comma style.
        rows +=
            std::string(field) + separator_ + CsvField(value, separator_) + std::string(kLineEnd);
    };
    row("start", IsoTimeText(timing.start, 0));
    row("samples_per_second", decimal(DecimalText(timing.samplesPerSecond)));
    row("comment", HeaderComment(source_.header()));
    row("note", annotations.note);
    row("samples", std::to_string(source_.totalSamples()));
    int64_t missing = 0;
    // The gap row counts the interruptions; this sum counts the samples lost in all of them.
    for (const SampleTimeline::Gap& gap : timeline_.gaps())
        missing += gap.missing;
    row("gaps", std::to_string(timeline_.gaps().size()));
    row("missing_samples", std::to_string(missing));
    return rows;
}

// The start time plus ms, ISO 8601 with milliseconds; the date and time of
// day are worked out once a second.
void CsvExport::appendDateTime(int64_t ms) {
    const int64_t second = ms / 1000;
    if (second != cachedSecond_) {
        cachedSecond_ = second;
        cachedSecondText_ = IsoTimeText(source_.timing().start, second * 1000);
        // The text ends in the three millisecond digits, zero for a whole second. They are cut
        // here and each row adds its own: 61234 ms takes the cached text of second 61 and appends
        // 234.
        cachedSecondText_.resize(cachedSecondText_.size() - 3);  // "000"
    }
    chunk_ += cachedSecondText_;
    const int fraction = static_cast<int>(ms % 1000);
    const char digits[3] = {static_cast<char>('0' + fraction / 100),
                            static_cast<char>('0' + fraction / 10 % 10),
                            static_cast<char>('0' + fraction % 10)};
    chunk_.append(digits, 3);
}

void CsvExport::appendRows(const RecordingRecord& record, int64_t firstSample, int count) {
    const RecordingTiming& timing = source_.timing();
    BlockBytes channels[4] = {ChannelBlock(record, 1), ChannelBlock(record, 2),
                              ChannelBlock(record, 3), ChannelBlock(record, 4)};
    char raw[24];
    // count may be less than a whole block for the tail, whose remaining bytes are not written.
    for (size_t j = 0; j < static_cast<size_t>(count); ++j) {
        const int64_t sample = firstSample + static_cast<int64_t>(j);
        const int64_t ms = timing.tickOffsetMs(timeline_.tickOf(sample));
        AppendSeconds(chunk_, ms, decimalSign_);
        chunk_ += separator_;
        appendDateTime(ms);
        for (const BlockBytes& channel : channels) {
            chunk_ += separator_;
            chunk_ += volts_[channel[j]];
        }
        for (const BlockBytes& channel : channels) {
            chunk_ += separator_;
            auto [end, error] = std::to_chars(raw, raw + sizeof raw, int{channel[j]});
            (void)error;
            chunk_.append(raw, end);
        }
        chunk_ += separator_;
        // Samples lost just before this one, as the timeline reports them, so that a reader of the
        // rows can see where time jumps.
        auto [end, error] = std::to_chars(raw, raw + sizeof raw, timeline_.missingBefore(sample));
        (void)error;
        chunk_.append(raw, end);
        chunk_ += kLineEnd;
    }
}

Status CsvExport::step(int64_t maxRecords) {
    if (!running_)
        return Status::Failure("Nessuna esportazione in corso");
    // Limits the request to the records left: with 100 data records and next_ at 65, at most 36. A
    // request beyond the end, or after it, is therefore no error.
    int64_t toDo = std::min(maxRecords, source_.dataRecords() - next_ + 1);
    while (toDo > 0) {
        const int64_t count = std::min(toDo, kCsvRecordsPerRead);
        if (Status status = source_.read(next_, count, records_); !status.ok())
            return fail(status);
        chunk_.clear();
        // The first sample follows from the record's number: record 3 starts at 2 * kBlockLength.
        for (int64_t r = 0; r < count; ++r)
            appendRows(records_[static_cast<size_t>(r)], (next_ - 1 + r) * kBlockLength,
                       kBlockLength);
        if (Status status = data_.append(chunk_); !status.ok())
            return fail(status);
        next_ += count;
        toDo -= count;
    }
    return {};
}

Status CsvExport::finish() {
    if (!running_)
        return Status::Failure("Nessuna esportazione in corso");
    // Asking for all data records covers whatever earlier steps left, so finish may directly
    // follow begin.
    if (Status status = step(source_.dataRecords()); !status.ok())
        return status;
    if (const auto& tail = source_.tail()) {
        chunk_.clear();
        // The tail is not among dataRecords(), so its samples carry on right after the last full
        // record.
        appendRows(tail->record, source_.dataRecords() * kBlockLength, tail->samples);
        if (Status status = data_.append(chunk_); !status.ok())
            return fail(status);
    }
    // All three files or none.
    if (Status status = StagedFile::CommitTogether({&data_, &marks_, &info_}, options_.replace);
        !status.ok()) {
        return fail(status);
    }
    // Filled in only after the commit, so the summary names files that are in place.
    summary_.files = {data_.finalPath(), marks_.finalPath(), info_.finalPath()};
    summary_.dataRecords = source_.dataRecords();
    running_ = false;
    source_.close();
    return {};
}

Status CsvExport::fail(Status status) {
    // status was taken by value, so the cause outlives the clean-up.
    abandon();
    return status;
}

void CsvExport::abandon() {
    running_ = false;
    data_.abandon();
    marks_.abandon();
    info_.abandon();
    source_.close();
    records_.clear();
    // clear alone would keep the capacity; shrinking asks for the batch memory back while the
    // object lives on.
    records_.shrink_to_fit();
    chunk_.clear();
    chunk_.shrink_to_fit();
}

Status ExportCsv(const std::string& recordingPath, const std::string& outPath,
                 const ExportAnnotations& annotations, const ExportOptions& options,
                 ExportSummary* summary) {
    CsvExport exporter;
    Status status = exporter.begin(recordingPath, outPath, annotations, options);
    if (status.ok())
        status = exporter.finish();
    // On failure the caller's summary is left untouched; a null pointer means it is not wanted.
    if (status.ok() && summary != nullptr)
        *summary = exporter.summary();
    return status;
}

}  // namespace virelo
