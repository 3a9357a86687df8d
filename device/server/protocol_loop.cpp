#include "device/server/protocol_loop.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "device/handshake.h"
#include "device/server/server_log.h"
#include "device/vx310d_api.h"

namespace vx310 {
namespace {

bool OwnerGone(pid_t owner) {
    return owner > 0 && kill(owner, 0) != 0 && errno == ESRCH;
}

// Takes slot 100 over for serving, unless a stop request came before the
// server got going (StopDevice right after StartDevice).
bool ClaimStatus(SharedBlock& block) {
    int32_t* status = block.address(kStatusSlot);
    for (;;) {
        int32_t seen = block.load(kStatusSlot);
        bool stopWaiting = seen == kStopRequest;
        if (stopWaiting && block.load(kStartRequestSlot) != kStartRequest) {
            return false;
        }
        if (std::atomic_ref<int32_t>(*status).compare_exchange_strong(seen, kServing)) {
            if (stopWaiting && block.load(kStartRequestSlot) != kStartRequest) {
                // The stop came between the two looks: give it back.
                int32_t serving = kServing;
                std::atomic_ref<int32_t>(*status).compare_exchange_strong(serving, kStopRequest);
                return false;
            }
            return true;
        }
    }
}

void Carry(SharedBlock& block, int32_t command, FrameSource& source, ServerState& state,
           double seconds) {
    switch (command) {
        case kLedOn:
        case kLedOff:
            state.ledOn = command == kLedOn;
            ServerNote("LED %s", state.ledOn ? "on" : "off");
            break;
        case kSetGain: {
            int32_t channel = block.load(kArgument1Slot);
            int32_t gain = block.load(kArgument2Slot);
            if (channel >= 1 && channel <= 4) {
                state.gains[static_cast<size_t>(channel - 1)] = gain;
                ServerNote("gain of channel %d set to code %d", channel, gain);
            } else {
                ++state.ignoredCommands;
                ServerLog("gain command for channel %d ignored", channel);
            }
            break;
        }
        case kReadFrame: {
            std::optional<ChannelValues> values = source.next(seconds);
            block.store(kFrameFirstSlot + kFrameLineRatePosition, source.lineRateCentiHz());
            block.store(kFrameFirstSlot + 1, 0);
            for (int i = 0; i < 4; ++i) {
                block.store(kFrameFirstSlot + 2 + i,
                            values ? (*values)[static_cast<size_t>(i)] : 0);
            }
            block.store(kFrameFirstSlot + 6, 0);
            block.store(kFrameMarkSlot, values ? kFrameMarkFresh : kFrameMarkNothingNew);
            if (values)
                ++state.framesServed;
            else
                ++state.silentReads;
            break;
        }
        default:
            if (++state.ignoredCommands <= 10) {
                ServerLog("unknown command %d ignored", command);
            }
            break;
    }
}

// Whether the program is likely to send its next command within the spin:
// it came back at once last time, runs on another processor and is not
// asleep (it would first have to wake up).
bool ProgramComesBackSoon(SharedBlock& block, int32_t cpu) {
    const int32_t state = block.load(kLibraryStateSlot);
    return (state == kPeerAwake || state == kPeerIdle) &&
           block.load(kLibraryPaceSlot) < kServerSpinNs / 1000 &&
           !SameCpu(block.load(kLibraryCpuSlot), cpu);
}

void PublishCpu(SharedBlock& block, int32_t& cpu) {
    const int32_t now = CurrentCpuTag();
    if (now != cpu) {
        cpu = now;
        block.store(kServerCpuSlot, cpu);
    }
}

// A program that reads back to back from the processor the server runs on:
// the two take turns on it, two context switches a read, and the scheduler
// keeps them so, since each wakes the other and then sleeps. The server
// leaves that processor for another it may run on; the mask is narrowed
// only for the move and put back at once, so the scheduler goes on placing
// it as it likes (nothing is pinned), and on another processor both sides
// spin and stay awake. Tried at most once per kMoveAgainAfter, so that a
// busy machine, where sharing is the scheduler's choice, is not fought.
constexpr auto kMoveAgainAfter = std::chrono::milliseconds(100);

bool ProgramReadsBackToBackHere(SharedBlock& block, int32_t cpu) {
    return SameCpu(block.load(kLibraryCpuSlot), cpu) &&
           block.load(kLibraryPaceSlot) < kServerSpinNs / 1000;
}

void LeaveProcessor(int32_t cpuTag) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2 ||
        !CPU_ISSET(cpuTag - 1, &allowed))
        return;
    cpu_set_t elsewhere = allowed;
    CPU_CLR(cpuTag - 1, &elsewhere);
    if (sched_setaffinity(0, sizeof elsewhere, &elsewhere) == 0)
        sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace

ServeEnd ServeCommands(SharedBlock& block, FrameSource& source, ServerState& state,
                       const ServeOptions& options) {
    // The pid first: whoever sees the server serving can find its process.
    block.store(kServerPidSlot, static_cast<int32_t>(getpid()));
    int32_t cpu = CurrentCpuTag();
    block.store(kServerCpuSlot, cpu);
    block.store(kServerStateSlot, kPeerAwake);
    if (!ClaimStatus(block)) {
        block.store(kServerStateSlot, kPeerUnknown);
        return ServeEnd::StoppedBeforeStart;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto idleWake = std::chrono::milliseconds(options.idleWakeMs);
    const int64_t idleWakeNs = int64_t{options.idleWakeMs} * 1000000;
    auto nextOwnerCheck = started + idleWake;
    auto nextMove = started;
    for (;;) {
        if (block.load(kStatusSlot) == kStopRequest) {
            block.store(kServerStateSlot, kPeerUnknown);
            return ServeEnd::StopRequested;
        }
        int32_t command = block.load(kCommandSlot);
        if (command == kNoCommand) {
            // Spin only for a program that can send while we spin; else
            // sleep at once and leave the processor to it.
            if (ProgramComesBackSoon(block, cpu)) {
                SpinWhilePeerCanAnswer(
                    [&] { return (command = block.load(kCommandSlot)) != kNoCommand; },
                    [&] { return ProgramComesBackSoon(block, cpu); }, kServerSpinNs);
            }
            if (command == kNoCommand) {
                SleepOnCommandSlot(block, kServerStateSlot, kNoCommand, idleWakeNs);
                PublishCpu(block, cpu);
                // The owner is looked at once per idle wake, not at every
                // command: a syscall per read would cost more than the read.
                const auto now = std::chrono::steady_clock::now();
                if (now < nextOwnerCheck)
                    continue;
                nextOwnerCheck = now + idleWake;
                if (OwnerGone(options.ownerPid)) {
                    block.store(kServerStateSlot, kPeerUnknown);
                    return ServeEnd::OwnerGone;
                }
                continue;
            }
        }
        if (block.load(kStatusSlot) == kStopRequest) {
            continue;
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        Carry(block, command, source, state, seconds);
        StoreCommandAndWake(block, kNoCommand, kLibraryStateSlot);
        PublishCpu(block, cpu);
        if (ProgramReadsBackToBackHere(block, cpu)) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= nextMove) {
                nextMove = now + kMoveAgainAfter;
                LeaveProcessor(cpu);
                PublishCpu(block, cpu);
            }
        }
    }
}

}  // namespace vx310
