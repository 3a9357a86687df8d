/*
 * Writes a recording through the real writer and block assembler, so tests read files laid out
 * like recorded ones. Samples come from the caller's function and pass through the assembler,
 * which hands back full blocks to be written. Whatever it still holds after the loop is written
 * before the writer stops.
 */
#include "tests/overview/overview_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "recording/block_assembler.h"
#include "recording/recording_writer.h"

namespace virelo::testing {

void WriteSyntheticRecording(const std::string& path, const LocalDateTime& start, double rate,
                             int64_t samples, const std::function<int(int64_t, int)>& value) {
    RecordingWriter writer;
    RecordingSettings settings;
    char rateText[32];
    std::snprintf(rateText, sizeof rateText, "%g", rate);
    settings.samplesPerSecond = rateText;
    ASSERT_TRUE(writer.start(path, ReplacePolicy::KeepExisting, "sintetica", settings, start).ok());
    BlockAssembler blocks;
    for (int64_t i = 0; i < samples; ++i) {
        const ChannelSamples frame{value(i, 1), value(i, 2), value(i, 3), value(i, 4)};
        if (const RecordingRecord* block = blocks.add(frame)) {
            // The block handed back ends with the sample before this one, hence i - 1.
            const int64_t lastMs = static_cast<int64_t>(static_cast<double>(i - 1) * 1000 / rate);
            ASSERT_TRUE(
                writer.writeBlock(*block, false, AddMilliseconds(start, lastMs), nullptr).ok());
        }
    }
    const int left = blocks.position();
    // A block filled by the very last sample is still waiting here, since no further sample came
    // to push it out.
    if (left == kBlockLength) {
        ASSERT_TRUE(writer.writeBlock(blocks.filling(), false, start, nullptr).ok());
    } else if (left > 0) {
        ASSERT_TRUE(writer.writeTail(blocks.filling(), left, false, start, nullptr).ok());
    }
    writer.stop();
}

}  // namespace virelo::testing
