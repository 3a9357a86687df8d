// libvx310d: the program's road to the recorder. Each operation is a short
// exchange on the shared block: arguments, then the command slot, then a wait
// until the server has cleared the command slot.

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "device/block_module.h"
#include "device/handshake.h"
#include "device/process_state.h"
#include "device/vx310d_api.h"

#define VX310_EXPORT extern "C" __attribute__((visibility("default")))

namespace vx310 {
namespace {

// Set when a command went unanswered for the whole bound. While it is set, a
// new command first gives the server a moment to clear the one it still
// holds, and is not sent (nor waited for) when it has not: a command the
// server has not taken yet is never overwritten. The first command the
// server clears ends it.
bool serverSilent = false;
// Why no server serves, as far as this library knows: set when the server
// could not be started or died; cleared by StartDevice.
int32_t knownProblem = kProblemNone;

// How long a command waits, while the server is silent, for it to clear the
// command it still holds.
constexpr int64_t kSilentWaitNs = 1'000'000;
// How often a long wait looks whether the server is still alive.
constexpr int64_t kAliveCheckNs = 50'000'000;

int64_t NowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// A server that wrote its process id and whose process is gone (or is a
// zombie that nobody has reaped yet).
bool ServerDead(SharedBlock& block) {
    const pid_t pid = block.load(kServerPidSlot);
    return pid > 0 && ProcessGone(pid);
}

enum class Wait { Cleared, TimedOut, ServerDied };

// The first sleep of a wait is short, so that a server that died between
// two commands is told within milliseconds; later ones are longer.
constexpr int64_t kFirstAliveCheckNs = 2'000'000;

// Waits until the server has cleared the command slot, or stopped serving,
// for at most boundNs. Spins first for at most spinNs, and only while the
// server runs on another processor than cpu: sharing ours, it could run only
// once we leave it the processor, so we sleep at once.
Wait WaitForClearSlot(SharedBlock& block, int64_t boundNs, int64_t spinNs, int32_t cpu) {
    const auto cleared = [&] { return block.load(kCommandSlot) == kNoCommand; };
    const auto serverElsewhere = [&] { return !SameCpu(block.load(kServerCpuSlot), cpu); };
    if (SpinWhilePeerCanAnswer(cleared, serverElsewhere, spinNs)) {
        return Wait::Cleared;
    }
    const int64_t deadline = NowNs() + boundNs;
    int64_t checkEvery = kFirstAliveCheckNs;
    for (;;) {
        int32_t current = block.load(kCommandSlot);
        if (current == kNoCommand || block.load(kStatusSlot) != kServing) {
            return Wait::Cleared;
        }
        int64_t left = deadline - NowNs();
        if (left <= 0) {
            return Wait::TimedOut;
        }
        SleepOnCommandSlot(block, kLibraryStateSlot, current, std::min(left, checkEvery));
        checkEvery = kAliveCheckNs;
        if (block.load(kCommandSlot) != kNoCommand && ServerDead(block)) {
            return Wait::ServerDied;
        }
    }
}

// The server died while serving: nobody will ever answer. Its slot 100 is
// given up, its pending command withdrawn and its lock object removed, so
// that the next StartDevice starts a new one.
FrameStatus ServerGone(SharedBlock& block) {
    int32_t serving = kServing;
    std::atomic_ref<int32_t>(*block.address(kStatusSlot)).compare_exchange_strong(serving, 0);
    block.store(kCommandSlot, kNoCommand);
    serverSilent = false;
    knownProblem = kProblemServerGone;
    RemoveDeadServerLock();
    return kFrameServerGone;
}

// When the last command returned (steady clock), for the pace published
// to the server.
int64_t lastReturnNs = 0;

struct Caller {
    int32_t cpu;     // the processor's tag
    int64_t paceNs;  // since the previous command returned
};

// Publishes where and how soon the program calls, for the server's choice
// between spinning and sleeping.
Caller PublishCaller(SharedBlock& block) {
    const int32_t cpu = CurrentCpuTag();
    if (block.load(kLibraryCpuSlot) != cpu)
        block.store(kLibraryCpuSlot, cpu);
    const int64_t paceNs = NowNs() - lastReturnNs;
    const int64_t paceUs = paceNs / 1000;
    const int32_t pace = static_cast<int32_t>(std::min<int64_t>(paceUs, INT32_MAX));
    if (block.load(kLibraryPaceSlot) != pace)
        block.store(kLibraryPaceSlot, pace);
    block.store(kLibraryStateSlot, kPeerAwake);
    return {cpu, paceNs};
}

FrameStatus RunCommandOnBlock(SharedBlock& block, int32_t command, int32_t argument1,
                              int32_t argument2) {
    const auto [cpu, paceNs] = PublishCaller(block);
    if (serverSilent) {
        if (block.load(kStatusSlot) == kServing) {
            switch (WaitForClearSlot(block, kSilentWaitNs, 0, cpu)) {
                case Wait::TimedOut:
                    return kFrameLate;  // the server still holds the previous command
                case Wait::ServerDied:
                    return ServerGone(block);
                case Wait::Cleared:
                    break;
            }
        }
        serverSilent = false;
    }
    block.store(kArgument1Slot, argument1);
    block.store(kArgument2Slot, argument2);
    // Last: arguments are in place. A server that is awake needs no wake-up.
    const bool serverAwake = block.load(kServerStateSlot) == kPeerAwake;
    StoreCommandAndWake(block, command, kServerStateSlot);
    if (block.load(kStatusSlot) != kServing) {
        // Nobody waits for a read that no server answered: a server started
        // later must not serve it as the first frame of its own.
        if (command == kReadFrame) {
            int32_t pending = kReadFrame;
            std::atomic_ref<int32_t>(*block.address(kCommandSlot))
                .compare_exchange_strong(pending, kNoCommand);
        }
        return kFrameNotServed;
    }
    switch (WaitForClearSlot(block, int64_t{kServerWaitBoundMs} * 1'000'000,
                             serverAwake ? kAnswerSpinNs : WakeSpinNs(paceNs), cpu)) {
        case Wait::TimedOut:
            serverSilent = true;
            return kFrameLate;
        case Wait::ServerDied:
            return ServerGone(block);
        case Wait::Cleared:
            break;
    }
    // A stop between the command and its answer also ends the wait.
    if (block.load(kStatusSlot) != kServing)
        return kFrameNotServed;
    if (command == kReadFrame && block.load(kFrameMarkSlot) == kFrameMarkNothingNew)
        return kFrameNothingNew;
    return kFrameFresh;
}

// Runs one command; tells whether the server carried it out.
FrameStatus RunCommand(int32_t command, int32_t argument1, int32_t argument2) {
    SharedBlock* block = LibraryBlock();
    if (block == nullptr) {
        return kFrameNoBlock;
    }
    if (!DrivesRecorder()) {
        return kFrameInUse;
    }
    const FrameStatus status = RunCommandOnBlock(*block, command, argument1, argument2);
    block->store(kLibraryStateSlot, kPeerIdle);
    lastReturnNs = NowNs();
    return status;
}

// Why the frame of a read holds no sample.
int32_t ProblemOf(FrameStatus status, SharedBlock* block) {
    switch (status) {
        case kFrameNoBlock:
            return BlockProblem();
        case kFrameInUse:
            // The program lock's name taken by another user is no program of
            // this user's.
            return BlockProblem() == kProblemBlockNotOwn ? kProblemBlockNotOwn : kProblemInUse;
        case kFrameServerGone:
            return kProblemServerGone;
        case kFrameNotServed:
            if (knownProblem != kProblemNone)
                return knownProblem;
            return block != nullptr ? block->load(kServerProblemSlot) : kProblemNone;
        default:
            return kProblemNone;
    }
}

}  // namespace
}  // namespace vx310

using namespace vx310;

VX310_EXPORT void StartDevice() {
    SharedBlock* block = LibraryBlock();
    if (block == nullptr || !DrivesRecorder()) {
        return;  // another program's server is not ours to start
    }
    block->store(kStartRequestSlot, kStartRequest);
    block->store(kStartClearSlot1, 0);
    block->store(kStartClearSlot2, 0);
    block->store(kServerProblemSlot, kProblemNone);
    knownProblem = LaunchServer();
}

VX310_EXPORT void StopDevice() {
    SharedBlock* block = LibraryBlock();
    if (block == nullptr || !DrivesRecorder()) {
        return;  // another program's server is not ours to stop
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

// Copies the frame slots; positions 6 and 7 then tell how the read went.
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
    if (status != kFrameFresh)
        frame[kFrameProblemPosition] = ProblemOf(status, block);
}
