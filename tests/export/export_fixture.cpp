/*
 * Writes recordings whose samples and stamps can be worked out again, and splits exported text for
 * checking. WriteFixtureRecording stores the header as file record 1 and data record d as file
 * record d + 2, using FixtureSample and FixtureStampTime, which tests can call again for the
 * expected values.
 */
#include "tests/export/export_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "recording/block_stamp.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "recording/recording_record.h"

namespace virelo::testing {

// The step of 7 shares no factor with 256, so a channel meets all 256 values before repeating.
// Channel 1 starts from 61 and wraps at i = 28: 196 + 61 = 257 gives 1, before NormaliseSample.
int FixtureSample(int64_t i, int channel) {
    return NormaliseSample(static_cast<int>((i * 7 + channel * 61) % 256));
}

LocalDateTime FixtureStampTime(const FixtureRecording& fixture, int64_t d) {
    return AddMilliseconds(fixture.start, (d + 1) * kBlockLength * fixture.periodMs);
}

void WriteFixtureRecording(const std::string& path, const FixtureRecording& fixture) {
    std::filesystem::remove(path);  // a fixture written again replaces the old one
    RecordingFile file;
    // A failed ASSERT returns from this function alone; the calling test goes on.
    ASSERT_TRUE(file.create(path).ok());
    ASSERT_TRUE(file.writeRecord(1, BuildHeaderRecord(fixture.comment, fixture.settings)).ok());
    for (int64_t d = 0; d < fixture.dataRecords; ++d) {
        RecordingRecord record;
        // j counts from 1 but samples from 0, hence the - 1: d = 1, j = 1 is sample 512.
        for (int j = 1; j <= kBlockLength; ++j) {
            for (int channel = 1; channel <= 4; ++channel)
                PutSample(record, channel, j, FixtureSample(d * kBlockLength + j - 1, channel));
        }
        for (int field = 1; field <= 4; ++field)
            record.field(field)[kBlockLength] = '-';
        bool marked = false;
        for (int64_t r : fixture.markedRecords)
            marked = marked || r == d + 2;
        SetFieldText(record, kStampField, BuildStamp(marked, FixtureStampTime(fixture, d)));
        ASSERT_TRUE(file.writeRecord(d + 2, record).ok());
    }
    // Closed before a second stream appends to the same file.
    file.close();
    if (fixture.trailingBytes > 0) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << std::string(static_cast<size_t>(fixture.trailingBytes), 'x');
    }
}

std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
    // A last line without CR LF is kept, but a final CR LF adds no empty line.
    if (from < text.size())
        lines.push_back(text.substr(from));
    return lines;
}

std::vector<std::string> CsvCells(const std::string& row) {
    std::vector<std::string> cells;
    size_t from = 0;
    for (size_t comma; (comma = row.find(',', from)) != std::string::npos; from = comma + 1)
        cells.push_back(row.substr(from, comma - from));
    // Gives one cell more than there are commas, so "3,5.12," ends in an empty cell.
    cells.push_back(row.substr(from));
    return cells;
}

}  // namespace virelo::testing
