// The library's side of the command block, with no server behind it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "device/handshake.h"
#include "tests/device/device_test_support.h"

namespace virelo::testing {
namespace {

using namespace vx310;

class LibraryWithoutServer : public ::testing::Test {
  protected:
    void SetUp() override { loaded_ = LoadLibraryAndObserve(blockName_.name()); }

    ScopedBlockName blockName_;
    LoadedLibrary loaded_;
};

TEST_F(LibraryWithoutServer, CommandsReturnAtOnceAndAFreshBlockReadsZeros) {
    ASSERT_TRUE(loaded_.link);
    auto started = std::chrono::steady_clock::now();
    loaded_.link->ledOn();
    loaded_.link->ledOff();
    loaded_.link->setGain(1, 5);
    SampleFrame frame;
    frame.fill(-1);
    ReadOutcome outcome = loaded_.link->readData(frame);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
    EXPECT_EQ(frame, SampleFrame{});
    // Nothing was delivered, and the program is told so.
    EXPECT_EQ(outcome.status, ReadStatus::NotServed);
    EXPECT_EQ(outcome.problem, DeviceProblem::None);
}

TEST_F(LibraryWithoutServer, SetGainLeavesItsCommandAndStopDeviceWithdrawsIt) {
    loaded_.link->setGain(4, 5);
    EXPECT_EQ(loaded_.observer->load(kCommandSlot), 3);
    EXPECT_EQ(loaded_.observer->load(kArgument1Slot), 4);
    EXPECT_EQ(loaded_.observer->load(kArgument2Slot), 5);

    loaded_.observer->store(kStatusSlot, kServing - 1);
    loaded_.observer->store(kStartRequestSlot, kStartRequest);
    loaded_.observer->store(kStartClearSlot1, 7);
    loaded_.observer->store(kStartClearSlot2, 8);
    loaded_.link->stopDevice();
    EXPECT_EQ(loaded_.observer->load(kCommandSlot), 0);
    EXPECT_EQ(loaded_.observer->load(kArgument1Slot), 0);
    EXPECT_EQ(loaded_.observer->load(kArgument2Slot), 0);
    EXPECT_EQ(loaded_.observer->load(kStatusSlot), kStopRequest);
    EXPECT_EQ(loaded_.observer->load(kStartRequestSlot), 0);
    EXPECT_EQ(loaded_.observer->load(kStartClearSlot1), 0);
    EXPECT_EQ(loaded_.observer->load(kStartClearSlot2), 8);  // left alone
}

TEST_F(LibraryWithoutServer, ReadDataCopiesSlotsTenToSeventeenInOrder) {
    for (int i = 0; i < kFrameSlots; ++i) {
        loaded_.observer->store(kFrameFirstSlot + i, 100 + i);
    }
    SampleFrame frame{};
    EXPECT_EQ(loaded_.link->readData(frame).status, ReadStatus::NotServed);
    // Positions 6 and 7 carry how the read went, which the link takes off.
    EXPECT_EQ(frame, (SampleFrame{100, 101, 102, 103, 104, 105, 0, 0}));
    // A read that no server answered does not stay pending.
    EXPECT_EQ(loaded_.observer->load(kCommandSlot), kNoCommand);
    EXPECT_EQ(frame[ChannelPosition(1)], 102);
    EXPECT_EQ(frame[ChannelPosition(4)], 105);
}

TEST_F(LibraryWithoutServer, ASecondProcessSeesTheSameSlots) {
    loaded_.link->setGain(2, 9);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto opened = SharedBlock::Open(blockName_.name());
        SharedBlock* block = opened.ok() ? opened.value().get() : nullptr;
        bool same = block && block->load(kArgument1Slot) == 2 && block->load(kArgument2Slot) == 9;
        if (block)
            block->store(kFrameFirstSlot + 3, 77);
        _exit(same ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    SampleFrame frame{};
    loaded_.link->readData(frame);
    EXPECT_EQ(frame[3], 77);
}

// After waking the server, a program that reads back to back spins for the
// answer (so that both sides stay awake and its next reads need no wake-up);
// a program that paces its reads spins at most a hundredth of its pace.
TEST(WakeSpin, ABackToBackReaderSpinsForTheAnswerAPacedOneOnlyBriefly) {
    const struct {
        int64_t paceNs;
        int64_t spinNs;
    } cases[] = {
        {0, kWakeSpinNs},                  // the first thing it does again
        {kServerSpinNs - 1, kWakeSpinNs},  // still sooner than the server waits for it
        {kServerSpinNs, kServerSpinNs / kWakeSpinShareOfPace},
        {1'000'000, 10'000},    // a thousand reads a second
        {10'000'000, 100'000},  // a hundred: the whole spin, a hundredth of the pace
        {1'000'000'000, kWakeSpinNs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WakeSpinNs(c.paceNs), c.spinNs) << c.paceNs;
}

TEST(LibraryLifetime, UnloadingReleasesTheBlockAndALeftoverBlockStartsFresh) {
    ScopedBlockName blockName;
    {
        // A block left behind by a process that is gone, full of old values.
        int fd = shm_open(blockName.name().c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, kBlockBytes), 0);
        void* map = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ASSERT_NE(map, MAP_FAILED);
        std::memset(map, 0x5A, kBlockBytes);
        munmap(map, kBlockBytes);
        close(fd);
    }
    auto loaded = LibraryDeviceLink::Load();
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    std::unique_ptr<LibraryDeviceLink> link = std::move(loaded.value());
    SampleFrame frame;
    frame.fill(-1);
    link->readData(frame);  // would wait for a server if slot 100 still held junk
    EXPECT_EQ(frame, SampleFrame{});
    EXPECT_TRUE(ShmExists(blockName.name()));
    link.reset();
    EXPECT_FALSE(ShmExists(blockName.name()));
}

TEST(LibraryLoading, ABlockThatCannotBeCreatedStopsTheLoad) {
    ScopedEnv badName(kBlockNameVariable, "/no/such/folder");
    auto link = LibraryDeviceLink::Load();
    ASSERT_FALSE(link.ok());
    EXPECT_EQ(link.message(), "Error creating memory mapped file");
}

TEST(LibraryLoading, AMissingLibraryIsNamedInTheMessage) {
    auto empty =
        std::filesystem::temp_directory_path() / ("vx310-empty-" + std::to_string(getpid()));
    std::filesystem::create_directories(empty);
    auto link = LibraryDeviceLink::Load(empty.string());
    std::filesystem::remove_all(empty);
    ASSERT_FALSE(link.ok());
    EXPECT_NE(link.message().find("libvx310d.so"), std::string::npos) << link.message();
}

}  // namespace
}  // namespace virelo::testing
