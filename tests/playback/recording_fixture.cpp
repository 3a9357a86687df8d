/*
 * Builds small recordings with the real file and header code but fills the sample fields directly,
 * so tests can predict each byte that playback reads.
 */
#include "tests/playback/recording_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include "recording/block_stamp.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"

namespace virelo::testing {

uint8_t DefaultFixtureByte(int record, int channel, int j) {
    switch (channel) {
        case 1:
            return static_cast<uint8_t>(record);
        case 2:
            // Runs from 1 to 251, so 0 and 255 do not occur; sample 300 gives 50.
            return static_cast<uint8_t>(j % 251 + 1);
        case 3:
            return 100;
        default:
            return 200;
    }
}

void WriteRecordingFixture(const std::string& path, int dataRecords,
                           const std::function<uint8_t(int, int, int)>& byteAt) {
    std::filesystem::remove(path);  // a fixture written again replaces the old one
    RecordingFile file;
    ASSERT_TRUE(file.create(path).ok());
    LocalDateTime start{2007, 3, 5, 10, 0, 0};
    RecordingSettings settings;
    ASSERT_TRUE(
        file.writeRecord(1, BuildHeaderRecord("fixture", BuildSettingsText(start, settings))).ok());
    // Record 1 is the header, so the data records end at dataRecords + 1.
    for (int record = 2; record <= dataRecords + 1; ++record) {
        RecordingRecord data;
        for (int channel = 1; channel <= 4; ++channel) {
            // Written past PutSample, which would replace some values.
            auto field = data.field(FieldOfChannel(channel));
            for (int j = 1; j <= kBlockLength; ++j)
                field[static_cast<size_t>(j - 1)] = byteAt(record, channel, j);
            // The 513th character of a field follows the samples and is not one.
            field[kBlockLength] = '-';
        }
        // Record 14 gives 65 seconds, stamped 10:01:05.
        int seconds = (record - 1) * 5;
        LocalDateTime written{2007, 3, 5, 10, seconds / 60, seconds % 60};
        SetFieldText(data, kStampField, BuildStamp(false, written));
        ASSERT_TRUE(file.writeRecord(record, data).ok());
    }
}

}  // namespace virelo::testing
