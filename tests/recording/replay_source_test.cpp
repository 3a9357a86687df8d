// The device server's replay of a recording file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/server/replay_source.h"
#include "device/server/source_factory.h"
#include "device/vx310d_api.h"
#include "recording/recording_record.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

// Reads one full pass over three blocks and then 600 frames more, so the replay has to return to
// its first frame and cross a block boundary again.
TEST(ReplaySource, ServesTheStoredSamplesInOrderAndLoops) {
    TempFolder folder;
    const std::string path = folder.file("r.txt");
    // 1537 frames fill three blocks; the last frame stays in the assembler and never reaches the
    // file.
    MakeRecording(path, 3 * 512 + 1);  // records 2, 3 and 4
    // A trailing part of a record is not served.
    std::vector<uint8_t> bytes = ReadBytes(path);
    bytes.insert(bytes.end(), 1000, 77);
    WriteBytes(path, bytes);

    std::string reason;
    int32_t problem = 0;
    auto source = vx310::ReplaySource::Open(path, &reason, &problem);
    ASSERT_NE(source, nullptr) << reason;
    EXPECT_EQ(source->describe(), "replay:" + path);
    const int64_t samples = 3 * 512;
    for (int64_t n = 1; n <= samples + 600; ++n) {
        // Reads count from 1, as frames do, hence the shift down and up again: read 1536 expects
        // frame 1536 and read 1537 expects frame 1.
        const int64_t k = (n - 1) % samples + 1;  // the session frame served
        // The argument is the time of the read in seconds at 100 reads a second, so read 250
        // passes 2.5.
        const vx310::ChannelValues values = *source->next(static_cast<double>(n) / 100);
        for (int channel = 1; channel <= 4; ++channel) {
            ASSERT_EQ(values[static_cast<size_t>(channel - 1)],
                      NormaliseSample(FrameValue(k, channel)))
                << "read " << n << " channel " << channel;
        }
    }
}

// The simulation is served only when it is asked for: a replay source that
// cannot serve is refused with its reason, never replaced.
TEST(ReplaySource, ASourceThatCannotServeIsRefusedWithItsReason) {
    TempFolder folder;
    const std::string headerOnly = folder.file("header.txt");
    // 100 frames do not complete a block, so the file gets its header and no data record.
    MakeRecording(headerOnly, 100);
    const std::string text = folder.file("testo.txt");
    // A plain file that exists and is not empty, so its content is what must get it refused.
    WriteText(text, std::string(3 * 4104, 'a'));
    struct Case {
        std::string path;
        std::string reason;
        int32_t problem;
    };
    const Case cases[] = {
        {folder.file("manca.txt"), "No such file or directory", vx310::kProblemSourceFileMissing},
        {headerOnly, "it holds no data record", vx310::kProblemSourceFileEmpty},
        {folder.path(), "it is not a plain file", vx310::kProblemSourceNotAFile},
        {text, "it is not a recording", vx310::kProblemSourceNotARecording},
    };
    // Each case goes through both entrances. Open gives the bare reason, while MakeSource keeps
    // the same problem code and puts the quoted path in front of the reason.
    for (const Case& c : cases) {
        std::string reason;
        int32_t problem = 0;
        EXPECT_EQ(vx310::ReplaySource::Open(c.path, &reason, &problem), nullptr);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(problem, c.problem);

        vx310::SourceChoice choice = vx310::MakeSource("replay:" + c.path);
        EXPECT_EQ(choice.source, nullptr);
        EXPECT_EQ(choice.problem, c.problem);
        EXPECT_EQ(choice.reason, "cannot replay '" + c.path + "': " + c.reason);
    }
    // An unknown kind of source has a problem code of its own. The simulation, asked for by name,
    // must still be served, which shows that the refusals above do not come from MakeSource
    // refusing everything.
    vx310::SourceChoice bad = vx310::MakeSource("tape:/dev/null");
    EXPECT_EQ(bad.source, nullptr);
    EXPECT_EQ(bad.problem, vx310::kProblemBadSource);
    EXPECT_NE(vx310::MakeSource("sim:3").source, nullptr);
}

TEST(ReplaySource, ASpecialFileIsRefusedAtOnce) {
    // Opening a named pipe for reading would wait for a writer for good.
    TempFolder folder;
    // The pipe, the directory and the device must all give the same code and reason. A device such
    // as /dev/urandom would open at once but never reach an end, so reading it whole would not
    // finish either.
    for (const SpecialFile& special : MakeSpecialFiles(folder)) {
        std::string reason;
        int32_t problem = 0;
        EXPECT_EQ(vx310::ReplaySource::Open(special.path, &reason, &problem), nullptr)
            << special.what;
        EXPECT_EQ(problem, vx310::kProblemSourceNotAFile) << special.what;
        EXPECT_EQ(reason, "it is not a plain file") << special.what;
    }
}

}  // namespace
}  // namespace virelo::testing
