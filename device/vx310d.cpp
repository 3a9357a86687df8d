// libvx310d: the program's road to the recorder. Each operation is a short
// exchange on the shared block: arguments, then the command slot, then a wait
// until the server has cleared the command slot.

#include <chrono>
#include <cstdint>

#include "device/block_module.h"
#include "device/vx310d_api.h"

#define VX310_EXPORT extern "C" __attribute__((visibility("default")))

namespace vx310 {
namespace {

// Set when a command went unanswered for the whole bound. While it is set, a
// new command first gives the server a moment to clear the one it still
// holds, and is not sent (nor waited for) when it has not: a dead server
// costs one bounded wait, not one per command, and a command the server has
// not taken yet is never overwritten. The first command the server clears
// ends it.
bool serverSilent = false;

// How long a command waits, while the server is silent, for it to clear the
// command it still holds.
constexpr int64_t kSilentWaitNs = 1'000'000;

int64_t NowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Waits until the server has cleared the command slot, or stopped serving,
// for at most boundNs; false when the time ran out.
bool WaitForClearSlot(SharedBlock& block, int64_t boundNs) {
    if (SpinBriefly([&] { return block.load(kCommandSlot) == kNoCommand; })) {
        return true;
    }
    int32_t* commandSlot = block.address(kCommandSlot);
    const int64_t deadline = NowNs() + boundNs;
    for (;;) {
        int32_t current = block.load(kCommandSlot);
        if (current == kNoCommand || block.load(kStatusSlot) != kServing) {
            return true;
        }
        int64_t left = deadline - NowNs();
        if (left <= 0) {
            return false;
        }
        FutexWait(commandSlot, current, left);
    }
}

// Runs one command; tells whether the server carried it out.
FrameStatus RunCommand(int32_t command, int32_t argument1, int32_t argument2) {
    SharedBlock* block = LibraryBlock();
    if (block == nullptr) {
        return kFrameNoBlock;
    }
    if (serverSilent) {
        if (block->load(kStatusSlot) == kServing && !WaitForClearSlot(*block, kSilentWaitNs)) {
            return kFrameLate;  // the server still holds the previous command
        }
        serverSilent = false;
    }
    block->store(kArgument1Slot, argument1);
    block->store(kArgument2Slot, argument2);
    block->store(kCommandSlot, command);  // last: arguments are in place
    FutexWakeAll(block->address(kCommandSlot));
    if (block->load(kStatusSlot) != kServing) {
        // Nobody waits for a read that no server answered: a server started
        // later must not serve it as the first frame of its own.
        if (command == kReadFrame) {
            int32_t pending = kReadFrame;
            std::atomic_ref<int32_t>(*block->address(kCommandSlot))
                .compare_exchange_strong(pending, kNoCommand);
        }
        return kFrameNotServed;
    }
    if (!WaitForClearSlot(*block, int64_t{kServerWaitBoundMs} * 1'000'000)) {
        serverSilent = true;
        return kFrameLate;
    }
    // A stop between the command and its answer also ends the wait.
    return block->load(kStatusSlot) == kServing ? kFrameFresh : kFrameNotServed;
}

}  // namespace
}  // namespace vx310

using namespace vx310;

VX310_EXPORT void StartDevice() {
    if (SharedBlock* block = LibraryBlock()) {
        block->store(kStartRequestSlot, kStartRequest);
        block->store(kStartClearSlot1, 0);
        block->store(kStartClearSlot2, 0);
    }
    LaunchServer();
}

VX310_EXPORT void StopDevice() {
    SharedBlock* block = LibraryBlock();
    if (block == nullptr) {
        return;
    }
    block->store(kStatusSlot, kStopRequest);
    block->store(kStartRequestSlot, 0);
    block->store(kStartClearSlot1, 0);
    block->store(kCommandSlot, 0);
    block->store(kArgument1Slot, 0);
    block->store(kArgument2Slot, 0);
    FutexWakeAll(block->address(kCommandSlot));
}

VX310_EXPORT void LEDon() {
    (void)RunCommand(kLedOn, 0, 0);
}

VX310_EXPORT void LEDoff() {
    (void)RunCommand(kLedOff, 0, 0);
}

VX310_EXPORT void SetGain(int32_t channel, int32_t gain) {
    (void)RunCommand(kSetGain, channel, gain);
}

// Copies the frame slots; position 7 then tells how the read went.
VX310_EXPORT void ReadData(int32_t* frame) {
    FrameStatus status = RunCommand(kReadFrame, 0, 0);
    if (frame == nullptr) {
        return;
    }
    SharedBlock* block = LibraryBlock();
    for (int i = 0; i < kFrameSlots; ++i) {
        frame[i] = block != nullptr ? block->load(kFrameFirstSlot + i) : 0;
    }
    frame[kFrameStatusPosition] = status;
}
