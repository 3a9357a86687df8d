#include <cstdio>

#include "cli/commands.h"
#include "common/printable_text.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"

namespace virelo::cli {

// virelo-cli info FILE: the header of a recording and its record count.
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

    // What the file holds is shown one line each, its control characters
    // escaped: a comment cannot add lines of its own.
    std::printf("comment: %s\n", PrintableLine(HeaderComment(header)).c_str());
    std::printf("settings: %s\n", PrintableLine(HeaderSettings(header)).c_str());
    std::printf("start: %s\n", PrintableLine(ReadStartTime(header)).c_str());
    std::printf("records: %lld\n", static_cast<long long>(records));
    return 0;
}

}  // namespace virelo::cli
