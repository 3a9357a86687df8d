// The device server's replay of a recording file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/server/replay_source.h"
#include "device/server/source_factory.h"
#include "recording/recording_record.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

TEST(ReplaySource, ServesTheStoredSamplesInOrderAndLoops) {
    TempFolder folder;
    const std::string path = folder.file("r.txt");
    MakeRecording(path, 3 * 512 + 1);  // records 2, 3 and 4
    // A trailing part of a record is not served.
    std::vector<uint8_t> bytes = ReadBytes(path);
    bytes.insert(bytes.end(), 1000, 77);
    WriteBytes(path, bytes);

    std::string reason;
    auto source = vx310::ReplaySource::Open(path, &reason);
    ASSERT_NE(source, nullptr) << reason;
    EXPECT_EQ(source->describe(), "replay:" + path);
    const int64_t samples = 3 * 512;
    for (int64_t n = 1; n <= samples + 600; ++n) {
        const int64_t k = (n - 1) % samples + 1;  // the session frame served
        const vx310::ChannelValues values = source->next(static_cast<double>(n) / 100);
        for (int channel = 1; channel <= 4; ++channel) {
            ASSERT_EQ(values[static_cast<size_t>(channel - 1)],
                      NormaliseSample(FrameValue(k, channel)))
                << "read " << n << " channel " << channel;
        }
    }
}

TEST(ReplaySource, AFileWithoutDataFallsBackToTheSimulationWithALogLine) {
    TempFolder folder;
    const std::string headerOnly = folder.file("header.txt");
    MakeRecording(headerOnly, 100);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {{folder.file("manca.txt"), "No such file or directory"},
                          {headerOnly, "it holds no data record"}};
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_EQ(vx310::ReplaySource::Open(c.path, &reason), nullptr);
        EXPECT_EQ(reason, c.reason);

        ::testing::internal::CaptureStderr();
        auto source = vx310::MakeSource("replay:" + c.path);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(source->describe(), "sim:1");
        EXPECT_EQ(log, "VX310E: cannot replay '" + c.path + "': " + c.reason +
                           "; using the simulation\n");
    }
}

TEST(ReplaySource, ASpecialFileIsRefusedAtOnce) {
    // Opening a named pipe for reading would wait for a writer for good.
    TempFolder folder;
    for (const SpecialFile& special : MakeSpecialFiles(folder)) {
        std::string reason;
        EXPECT_EQ(vx310::ReplaySource::Open(special.path, &reason), nullptr) << special.what;
        EXPECT_FALSE(reason.empty()) << special.what;
        EXPECT_NE(reason, "Success") << special.what;
    }
}

}  // namespace
}  // namespace virelo::testing
