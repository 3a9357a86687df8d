// The serial-line ADC source, driven through a pseudo-terminal.

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "device/server/serial_source.h"
#include "tests/device/device_test_support.h"

namespace virelo::testing {
namespace {

using vx310::ChannelValues;
using vx310::ParseSerialLine;
using vx310::SerialSource;

TEST(SerialLine, ParsesFourWholeNumbersAndRejectsEverythingElse) {
    struct Case {
        const char* line;
        std::optional<ChannelValues> expected;
    };
    const Case cases[] = {
        {"1 2 3 4", ChannelValues{1, 2, 3, 4}},
        {"0,255,128,7", ChannelValues{0, 255, 128, 7}},
        {"  10, 20 ,30\t40\r", ChannelValues{10, 20, 30, 40}},
        {"1,,2 3 4", ChannelValues{1, 2, 3, 4}},
        {"256 1 1 1", std::nullopt},
        {"1 2 3", std::nullopt},
        {"1 2 3 4 5", std::nullopt},
        {"a b c d", std::nullopt},
        {"1.5 2 3 4", std::nullopt},
        {"-1 2 3 4", std::nullopt},
        {"1 2 3 4x", std::nullopt},
        {"0001 2 3 4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseSerialLine(c.line), c.expected) << "line: '" << c.line << "'";
    }
}

class SerialThroughPty : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        device_ = name;
    }
    void TearDown() override {
        if (master_ >= 0)
            close(master_);
        if (slave_ >= 0)
            close(slave_);
    }
    void send(const std::string& text) {
        ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    int master_ = -1;
    int slave_ = -1;
    std::string device_;
};

TEST_F(SerialThroughPty, ServesTheLatestCompleteLineAndCountsMalformedOnes) {
    SerialSource source(device_, 115200);
    send("10 20 30 40\n");
    ASSERT_TRUE(WaitUntil([&] { return source.goodLines() == 1; }));
    EXPECT_EQ(source.next(0), (ChannelValues{10, 20, 30, 40}));

    send("garbage\n1 2 3\n\n");
    ASSERT_TRUE(WaitUntil([&] { return source.malformedLines() == 2; }));
    EXPECT_EQ(source.next(0), (ChannelValues{10, 20, 30, 40}));

    send("5,6");
    send(",7,8\r\n");
    ASSERT_TRUE(WaitUntil([&] { return source.goodLines() == 2; }));
    EXPECT_EQ(source.next(0), (ChannelValues{5, 6, 7, 8}));
    EXPECT_EQ(source.malformedLines(), 2u);
}

TEST_F(SerialThroughPty, AMalformedLineIsLoggedWithoutItsControlBytes) {
    ::testing::internal::CaptureStderr();
    {
        SerialSource source(device_, 115200);
        send("\x1b]0;titolo\x07 1 2\n");  // a terminal command in the line
        ASSERT_TRUE(WaitUntil([&] { return source.malformedLines() == 1; }));
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("'\\x1B]0;titolo\\x07 1 2'"), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find('\x07'), std::string::npos);
}

// A board is held between its lines, as a sample-and-hold would; before its
// first line, and once it has been silent for longer than the limit (or
// unplugged), a read gets nothing.
TEST_F(SerialThroughPty, NothingBeforeTheFirstLineNorAfterASilence) {
    SerialSource source(device_, 9600, 150);
    EXPECT_EQ(source.next(0), std::nullopt);
    send("1 2 3 4\n");
    ASSERT_TRUE(WaitUntil([&] { return source.goodLines() == 1; }));
    EXPECT_EQ(source.next(0), (ChannelValues{1, 2, 3, 4}));
    EXPECT_EQ(source.next(0), (ChannelValues{1, 2, 3, 4}));  // held between lines
    ASSERT_TRUE(WaitUntil([&] { return !source.next(0).has_value(); }));
    send("5 6 7 8\n");
    ASSERT_TRUE(WaitUntil([&] { return source.next(0).has_value(); }));
    EXPECT_EQ(source.next(0), (ChannelValues{5, 6, 7, 8}));
    close(master_);
    master_ = -1;
    close(slave_);
    slave_ = -1;
    ASSERT_TRUE(WaitUntil([&] { return !source.next(0).has_value(); }));
}

// A reader held up while the board goes on catches up with the board's own
// lines, in order: no line is lost and none is repeated.
TEST_F(SerialThroughPty, AReaderHeldUpCatchesUpWithTheBoardsLinesInOrder) {
    SerialSource source(device_, 115200);
    std::string lines;
    for (int i = 0; i < 150; ++i)
        lines += std::to_string(i) + " 1 2 3\n";
    send(lines);
    ASSERT_TRUE(WaitUntil([&] { return source.goodLines() == 150; }));
    for (int i = 0; i < 150; ++i) {
        auto values = source.next(0);
        ASSERT_TRUE(values.has_value()) << i;
        ASSERT_EQ((*values)[0], i);
    }
    EXPECT_EQ(source.droppedLines(), 0u);
}

// A board that stops is held only while its next line is due (twice its
// pace, 10 ms here: two or three reads at 100 a second, a few more on a busy
// machine), not for the whole silence limit; then the reads get nothing.
TEST_F(SerialThroughPty, ABoardThatStopsIsHeldOnlyWhileALineIsDue) {
    SerialSource source(device_, 115200);
    for (int i = 0; i < 50; ++i) {
        send(std::to_string(i) + " 1 2 3\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        source.next(0);
    }
    ASSERT_TRUE(WaitUntil([&] { return source.goodLines() == 50; }));
    for (int read = 0; read < 60; ++read) {  // what still waits, up to the last line
        auto values = source.next(0);
        if (values && (*values)[0] == 49)
            break;
    }
    int held = 0;
    for (int read = 0; read < 50; ++read) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (source.next(0).has_value())
            ++held;
    }
    // Held for a second, as a plain sample-and-hold would, it would show in
    // all fifty reads.
    EXPECT_LE(held, 10) << "a silent board is held for one second in a sample-and-hold";
    EXPECT_FALSE(source.next(0).has_value());
}

// A board twice as fast as the reads is thinned to their pace: the samples
// keep their time, the queue does not grow behind them.
TEST_F(SerialThroughPty, ABoardFasterThanTheReadsIsThinnedNotDelayed) {
    SerialSource source(device_, 115200);
    int last = -1;
    int sent = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(800);
    while (std::chrono::steady_clock::now() < until) {
        for (int twice = 0; twice < 2; ++twice) {
            send(std::to_string(sent % 250) + " 1 2 3\n");
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (auto values = source.next(0))
            last = (*values)[0];
    }
    ASSERT_GE(last, 0);
    const int behind = ((sent - 1) % 250 - last + 250) % 250;
    // Unthinned, every read would take the next line and fall some 300
    // lines behind; a busy machine may delay the last few.
    EXPECT_LE(behind, 100) << "the samples fell behind the board";
    EXPECT_GT(source.linesPassedOver(), 50u);
}

// The board's pace is measured and told: ten lines a second.
TEST_F(SerialThroughPty, TheBoardsLineRateIsMeasured) {
    SerialSource source(device_, 115200);
    EXPECT_EQ(source.lineRateCentiHz(), 0);
    for (int i = 0; i < 8; ++i) {
        send("1 2 3 4\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(WaitUntil([&] { return source.goodLines() == 8; }));
    // About ten a second (a busy machine bunches the lines somewhat): far
    // from the hundred reads a second it is compared with.
    const int32_t centiHz = source.lineRateCentiHz();
    EXPECT_GT(centiHz, 500);
    EXPECT_LT(centiHz, 2000);
}

TEST_F(SerialThroughPty, TheServerServesTheSerialSourceThroughTheLibrary) {
    ScopedBlockName blockName;
    ScopedEnv source("VX310E_SOURCE", "serial:" + device_ + "@57600");
    LoadedLibrary loaded = LoadLibraryAndObserve(blockName.name());
    ASSERT_TRUE(loaded.link);
    loaded.link->startDevice();
    ASSERT_TRUE(
        WaitUntil([&] { return loaded.observer->load(vx310::kStatusSlot) == vx310::kServing; }));
    // The server opens the device on its own thread: keep sending until a
    // read shows the line.
    SampleFrame frame{};
    bool seen = WaitUntil([&] {
        send("11 22 33 44\n");
        loaded.link->readData(frame);
        return frame[2] == 11 && frame[3] == 22 && frame[4] == 33 && frame[5] == 44;
    });
    EXPECT_TRUE(seen);
    StopServer(loaded);
}

}  // namespace
}  // namespace virelo::testing
