#include <cstdio>
#include <filesystem>

#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/chosen_store.h"
#include "cli/commands.h"
#include "cli/stream_file.h"
#include "common/printable_text.h"
#include "common/program_folder.h"
#include "export/export_annotations.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_path.h"
#include "recording/recording_probe.h"
#include "recording/recording_tail.h"

namespace virelo::cli {

// virelo-cli info FILE: the header of a recording, its record count, the
// samples kept in its tail and the gaps the annotation database holds for it
// (none for a recording read from standard input, which has no name).
int RunInfo(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args);
    if (!parsed)
        return WronglyCalled("info", parsed.message());
    if (parsed.value().operands.size() != 1)
        return WronglyCalled("info", "info vuole una registrazione");
    const std::string& operand = parsed.value().operands[0];
    Result<StreamFile> input = StreamFile::Input(operand, kStandardInputName);
    if (!input)
        return Fail(input.message());
    const std::string& path = input.value().path();
    // Opened first: its message tells a folder or a pipe for what it is.
    RecordingFile file;
    if (Status status = file.openForReading(path); !status.ok())
        return Fail(status.message());
    Result<RecordingRecord> read = ReadRecordingHeader(path);
    if (!read)
        return Fail(read.message());
    const RecordingRecord& header = read.value();
    const int64_t records = file.countRecords();
    auto tail = ReadRecordingTail(path, records);
    if (!tail)
        return Fail(tail.status().message());
    const int64_t tailSamples = tail.value() ? tail.value()->samples : 0;

    // What the file holds is shown one line each, its control characters
    // escaped: a comment cannot add lines of its own.
    std::printf("comment: %s\n", PrintableLine(HeaderComment(header)).c_str());
    std::printf("settings: %s\n", PrintableLine(HeaderSettings(header)).c_str());
    std::printf("start: %s\n", PrintableLine(ReadStartTime(header)).c_str());
    std::printf("records: %lld\n", static_cast<long long>(records));
    std::printf("samples: %lld\n",
                static_cast<long long>((records - 1) * kBlockLength + tailSamples));
    if (tailSamples > 0) {
        std::printf("tail: %lld samples in %s\n", static_cast<long long>(tailSamples),
                    PrintableLine(TailPath(path)).c_str());
    }
    if (input.value().standard())
        return kDone;

    // Only read: no database is made for it.
    Result<std::unique_ptr<AnnotationStore>> db = ChosenStoreToRead();
    if (!db)
        return Fail(db.status().message());
    Result<std::vector<RecordingGap>> gaps = std::vector<RecordingGap>();
    if (db.value())
        gaps = LoadRecordingGaps(*db.value(), FileTitle(path));
    if (!gaps)
        return Fail(gaps.status().message());
    std::printf("gaps: %zu\n", gaps.value().size());
    for (const RecordingGap& gap : gaps.value()) {
        std::printf("gap: record %lld sample %d, %lld missing, %s to %s\n",
                    static_cast<long long>(gap.record), gap.position,
                    static_cast<long long>(gap.missingSamples), PrintableLine(gap.start).c_str(),
                    PrintableLine(gap.end).c_str());
    }
    return kDone;
}

}  // namespace virelo::cli
