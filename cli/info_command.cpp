#include <cstdio>
#include <filesystem>

#include "annotations/annotation_db.h"
#include "cli/commands.h"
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
// samples kept in its tail and the gaps the annotation database holds for it.
int RunInfo(const Arguments& args) {
    if (args.size() != 1)
        return Fail("usage: virelo-cli info FILE");
    RecordingFile file;
    if (Status status = file.openForReading(args[0]); !status.ok()) {
        return Fail(status.message());
    }
    const int64_t records = file.countRecords();
    if (records < 1)
        return Fail(args[0] + ": no header record (shorter than 4104 bytes)");
    RecordingRecord header;
    if (Status status = file.readRecord(1, header); !status.ok())
        return Fail(status.message());
    if (Status recording = CheckRecordingHeader(header, args[0]); !recording.ok())
        return Fail(recording.message());
    auto tail = ReadRecordingTail(args[0], records);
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
                    PrintableLine(TailPath(args[0])).c_str());
    }

    Result<std::string> folder = ProgramFolder();
    if (!folder)
        return Fail(folder.status().message());
    // Only read: no database is made for it.
    AnnotationDb db(folder.value());
    Result<std::vector<RecordingGap>> gaps = std::vector<RecordingGap>();
    if (std::filesystem::exists(db.filePath()))
        gaps = LoadRecordingGaps(db, FileTitle(args[0]));
    if (!gaps)
        return Fail(gaps.status().message());
    std::printf("gaps: %zu\n", gaps.value().size());
    for (const RecordingGap& gap : gaps.value()) {
        std::printf("gap: record %lld sample %d, %lld missing, %s to %s\n",
                    static_cast<long long>(gap.record), gap.position,
                    static_cast<long long>(gap.missingSamples), PrintableLine(gap.start).c_str(),
                    PrintableLine(gap.end).c_str());
    }
    return 0;
}

}  // namespace virelo::cli
