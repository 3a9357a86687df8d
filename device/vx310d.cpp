// libvx310d: the program's road to the recorder. Each operation is a short
// exchange on the shared block: arguments, then the command slot, then a wait
// until the server has cleared the command slot.

#include <chrono>
#include <cstdint>

#include "device/block_module.h"

#define VX310_EXPORT extern "C" __attribute__((visibility("default")))

namespace vx310 {
namespace {

// Set when a command went unanswered for the whole bound; until the server
// clears a command again, commands no longer wait for it, so a dead server
// costs one bounded wait, not one per command.
bool serverSilent = false;

int64_t NowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void WaitForCompletion(SharedBlock& block) {
    int32_t* commandSlot = block.address(kCommandSlot);
    if (SpinBriefly([&] { return block.load(kCommandSlot) == kNoCommand; })) {
        serverSilent = false;
        return;
    }
    if (serverSilent) {
        return;
    }
    const int64_t deadline = NowNs() + int64_t{kServerWaitBoundMs} * 1000000;
    for (;;) {
        int32_t current = block.load(kCommandSlot);
        if (current == kNoCommand) {
            return;
        }
        if (block.load(kStatusSlot) != kServing) {
            return;  // the server stopped serving while we waited
        }
        int64_t left = deadline - NowNs();
        if (left <= 0) {
            serverSilent = true;
            return;
        }
        FutexWait(commandSlot, current, left);
    }
}

void RunCommand(int32_t command, int32_t argument1, int32_t argument2) {
    SharedBlock* block = LibraryBlock();
    if (block == nullptr) {
        return;
    }
    block->store(kArgument1Slot, argument1);
    block->store(kArgument2Slot, argument2);
    block->store(kCommandSlot, command);  // last: arguments are in place
    FutexWakeAll(block->address(kCommandSlot));
    if (block->load(kStatusSlot) == kServing) {
        WaitForCompletion(*block);
    }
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
    RunCommand(kLedOn, 0, 0);
}

VX310_EXPORT void LEDoff() {
    RunCommand(kLedOff, 0, 0);
}

VX310_EXPORT void SetGain(int32_t channel, int32_t gain) {
    RunCommand(kSetGain, channel, gain);
}

VX310_EXPORT void ReadData(int32_t* frame) {
    RunCommand(kReadFrame, 0, 0);
    SharedBlock* block = LibraryBlock();
    if (block == nullptr || frame == nullptr) {
        return;
    }
    for (int i = 0; i < kFrameSlots; ++i) {
        frame[i] = block->load(kFrameFirstSlot + i);
    }
}
