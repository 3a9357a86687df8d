// The library against the real VX310E server process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>

#include "recording/recording_record.h"
#include "tests/device/device_test_support.h"
#include "tests/recording/recording_test_support.h"

namespace virelo::testing {
namespace {

using namespace vx310;

// Each test gets a serving server of its own, with its pid in serverPid_. The tests drive it
// through loaded_.link and look at the slots through loaded_.observer, so what the library claims
// can be checked against what the block holds.
class LibraryWithServer : public ::testing::Test {
  protected:
    void SetUp() override {
        loaded_ = LoadLibraryAndObserve(blockName_.name());
        ASSERT_TRUE(loaded_.link && loaded_.observer);
        loaded_.link->startDevice();
        EXPECT_EQ(loaded_.observer->load(kStartRequestSlot), kStartRequest);
        ASSERT_TRUE(WaitUntil([&] { return loaded_.observer->load(kStatusSlot) == kServing; }))
            << "the server did not start serving";
        serverPid_ = loaded_.observer->load(kServerPidSlot);
        ASSERT_GT(serverPid_, 0);
    }
    // Googletest runs this even when SetUp failed part way. serverPid_ is then still 0 and names
    // no server to stop. The ProcessGone check covers tests that have already ended the server
    // themselves.
    void TearDown() override {
        if (serverPid_ > 0 && !ProcessGone(serverPid_)) {
            StopServer(loaded_);
        }
    }

    // Declared before loaded_, so it is destroyed after it: the name outlives the link and the
    // observer that use it.
    ScopedBlockName blockName_;
    // Set while the fixture is built, before SetUp calls startDevice, so the variable is in place
    // when the server starts. The 5 is the seed.
    ScopedEnv source_{"VX310E_SOURCE", "sim:5"};
    LoadedLibrary loaded_;
    pid_t serverPid_ = 0;
};

TEST_F(LibraryWithServer, FramesCarryFourChannelsInRange) {
    std::set<int32_t> rippleValues;
    for (int i = 0; i < 300; ++i) {
        SampleFrame frame;
        // A position that the read leaves alone stays at -1 and fails the checks below, both for
        // the channels and for the positions that must be 0.
        frame.fill(-1);
        loaded_.link->readData(frame);
        // The slot is back at 0 as soon as readData returns, which shows that the call waited for
        // its command to be carried out.
        EXPECT_EQ(loaded_.observer->load(kCommandSlot), 0);
        for (int channel = 1; channel <= 4; ++channel) {
            int32_t v = frame[ChannelPosition(channel)];
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 255);
        }
        EXPECT_EQ(frame[0], 0);
        EXPECT_EQ(frame[1], 0);
        EXPECT_EQ(frame[6], 0);
        EXPECT_EQ(frame[7], 0);
        // Serving one frame over and over would leave a single value in the set. The 300 reads
        // must give at least 4 different ones.
        rippleValues.insert(frame[ChannelPosition(1)]);
    }
    EXPECT_GT(rippleValues.size(), 3u) << "every read must serve a fresh frame";
}

TEST_F(LibraryWithServer, LedAndGainCommandsComplete) {
    loaded_.link->ledOn();
    EXPECT_EQ(loaded_.observer->load(kCommandSlot), 0);
    loaded_.link->setGain(3, 5);
    EXPECT_EQ(loaded_.observer->load(kCommandSlot), 0);
    loaded_.link->ledOff();
    EXPECT_EQ(loaded_.observer->load(kCommandSlot), 0);
}

TEST_F(LibraryWithServer, AnUnknownCommandIsClearedAndServingGoesOn) {
    // Written through the observer because the link has no call that sends such a number. A store
    // alone does not wake a process asleep on a futex, so the wake has to follow it.
    loaded_.observer->store(kCommandSlot, 77);
    FutexWakeAll(loaded_.observer->address(kCommandSlot));
    EXPECT_TRUE(WaitUntil([&] { return loaded_.observer->load(kCommandSlot) == 0; }));
    SampleFrame frame{};
    loaded_.link->readData(frame);
    // The frame started as zeros, so a positive value can only come from this read.
    EXPECT_GT(frame[ChannelPosition(2)], 0);
    EXPECT_FALSE(ProcessGone(serverPid_));
}

TEST_F(LibraryWithServer, StopDeviceMakesTheServerExit) {
    loaded_.link->stopDevice();
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(serverPid_); }));
    // The clock starts once the process is gone, so only the read is timed and not the server's
    // exit.
    auto started = std::chrono::steady_clock::now();
    SampleFrame frame{};
    loaded_.link->readData(frame);  // slot 100 holds 333: no wait
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
}

TEST_F(LibraryWithServer, AKilledServerIsToldAtOnceAndTheNextStartServesAgain) {
    // SIGKILL cannot be caught, so the server gets no chance to tidy up or to change its status.
    ASSERT_EQ(kill(serverPid_, SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return ProcessGone(serverPid_); }));
    // The block still says kServing although nobody serves. The read below must therefore find out
    // about the death in some other way than from this slot.
    ASSERT_EQ(loaded_.observer->load(kStatusSlot), kServing);

    auto started = std::chrono::steady_clock::now();
    SampleFrame frame;
    frame.fill(7);
    ReadOutcome outcome = loaded_.link->readData(frame);
    // Staying under the bound shows that the read noticed the death instead of waiting its full
    // time.
    EXPECT_LT(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(kServerWaitBoundMs));
    EXPECT_EQ(outcome.status, ReadStatus::ServerGone);
    EXPECT_EQ(outcome.problem, DeviceProblem::ServerGone);
    // Later reads say why no server serves; the dead server's lock object
    // is not left behind.
    outcome = loaded_.link->readData(frame);
    // The status moves from ServerGone to NotServed after the first report, while the problem
    // keeps naming the cause.
    EXPECT_EQ(outcome.status, ReadStatus::NotServed);
    EXPECT_EQ(outcome.problem, DeviceProblem::ServerGone);
    EXPECT_FALSE(ShmExists(ServerLockName(blockName_.name())));

    loaded_.link->startDevice();
    // Reads made before the new server is ready are not fresh, so the read is repeated until one
    // is.
    ASSERT_TRUE(WaitUntil([&] { return loaded_.link->readData(frame).fresh(); }));
    // Takes the new server's pid. With the old one TearDown would find the process gone and leave
    // the new server running.
    serverPid_ = loaded_.observer->load(kServerPidSlot);
    EXPECT_FALSE(ProcessGone(serverPid_));
}

TEST_F(LibraryWithServer, AServerThatStallsAndComesBackIsWaitedForAgain) {
    // A stopped process still exists, so the read must end as Late after the full wait and not as
    // ServerGone.
    ASSERT_EQ(kill(serverPid_, SIGSTOP), 0);
    SampleFrame frame{};
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(loaded_.link->readData(frame).status, ReadStatus::Late);  // the whole bound
    EXPECT_GE(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(kServerWaitBoundMs));
    // While it still holds the command, no new one is sent nor waited for.
    EXPECT_EQ(loaded_.link->readData(frame).status, ReadStatus::Late);
    ASSERT_EQ(kill(serverPid_, SIGCONT), 0);
    // The command left from the late read is taken first. Only when the slot is 0 again can the
    // next read send its own.
    ASSERT_TRUE(WaitUntil([&] { return loaded_.observer->load(kCommandSlot) == 0; }));
    // From the first command on, every command is carried out again: none
    // overwrites one the server has not taken, none returns before it is done.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(loaded_.link->readData(frame).fresh()) << "read " << i;
        ASSERT_EQ(loaded_.observer->load(kCommandSlot), 0) << "read " << i;
    }
    loaded_.link->ledOn();
    EXPECT_EQ(loaded_.observer->load(kCommandSlot), 0);
}

TEST(ServerOwner, TheServerLeavesWhenItsProgramDiesWithoutStoppingIt) {
    ScopedBlockName blockName;
    ScopedEnv source("VX310E_SOURCE", "sim");
    // Opened before the fork, so the child can watch the block through it and the parent can still
    // read the server's pid after the child has ended.
    auto opened = SharedBlock::Open(blockName.name());
    ASSERT_TRUE(opened.ok()) << opened.message();
    std::unique_ptr<SharedBlock> observer = std::move(opened.value());
    pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // Loaded in the child, so that the server's program is the child and not the test process.
        auto link = LibraryDeviceLink::Load();
        if (!link.ok())
            _exit(1);
        link.value()->startDevice();
        // The _exit that follows runs no destructors, so link cannot stop the server on its way
        // out. Code 2 tells a server that never came up from a library that failed to load, which
        // gives 1.
        bool serving = WaitUntil([&] { return observer->load(kServerPidSlot) > 0; });
        _exit(serving ? 0 : 2);  // no StopDevice: the program "crashes"
    }
    int status = 0;
    ASSERT_EQ(waitpid(program, &status, 0), program);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    pid_t server = observer->load(kServerPidSlot);
    ASSERT_GT(server, 0);
    // The test sends the server no signal and no stop request, so it has to notice by itself that
    // its program is gone.
    EXPECT_TRUE(WaitUntil([&] { return ProcessGone(server); }));
}

}  // namespace
}  // namespace virelo::testing

namespace virelo::testing {
namespace {

TEST(ReplaySource, TheServerFeedsARecordingBackAsIfLiveAndLoops) {
    TempFolder folder;
    const std::string path = folder.file("replay.txt");
    MakeRecording(path, 1100);  // records 2 and 3: samples 1..1024
    ScopedBlockName blockName;
    ScopedEnv source("VX310E_SOURCE", "replay:" + path);
    LoadedLibrary loaded = LoadLibraryAndObserve(blockName.name());
    ASSERT_TRUE(loaded.link);
    loaded.link->startDevice();
    ASSERT_TRUE(
        WaitUntil([&] { return loaded.observer->load(vx310::kStatusSlot) == vx310::kServing; }));
    for (int i = 0; i < 1100; ++i) {
        SampleFrame frame{};
        loaded.link->readData(frame);
        // Read 1023 expects sample 1024 and read 1024 expects sample 1 again, so 1100 reads cross
        // the loop once. A sample skipped or served twice would shift the reads after it.
        int k = i % 1024 + 1;
        for (int channel = 1; channel <= 4; ++channel) {
            ASSERT_EQ(frame[ChannelPosition(channel)], NormaliseSample(FrameValue(k, channel)))
                << "read " << i << ", channel " << channel;
        }
    }
    StopServer(loaded);
}

}  // namespace
}  // namespace virelo::testing
