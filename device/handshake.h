#pragma once

// The handshake on the command slot: who waits how. Each side publishes
// whether it is awake and the processor it last ran on, so that the other
// side spins only while it can be answered: a spin for a peer that shares
// our processor, or that sleeps, only keeps it from running. A sleeper
// waits on the command slot with the raw futex call, without the private
// flag, so that the other process can wake it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>

#include "device/shared_block.h"

namespace vx310 {

enum PeerState : int32_t {
    kPeerUnknown = 0,  // nothing published (a peer that does not publish): always woken
    kPeerAwake = 1,    // running: polling the command slot or carrying a command out
    kPeerAsleep = 2,   // in, or about to enter, a futex wait on the command slot
    kPeerIdle = 3,     // the library between commands: waits for nothing
};

// 1 + the processor the calling thread runs on now, 0 when unknown.
int32_t CurrentCpuTag();
// Whether two published processors are known and the same.
inline bool SameCpu(int32_t a, int32_t b) {
    return a != 0 && a == b;
}

// Futex calls on a slot, shared between processes.
void FutexWakeAll(int32_t* address);
// Sleeps while *address == expected, at most timeoutNs; returns on a wake,
// a change, a signal or the timeout.
void FutexWait(int32_t* address, int32_t expected, int64_t timeoutNs);

// Publishes state, then reads slot: with the same order on the other side
// (write the slot, then read the state), one of the two always sees what the
// other wrote, so a sleeper is never left unwoken.
inline int32_t PublishThenLoad(SharedBlock& block, int stateSlot, int32_t state, int slot) {
    block.store(stateSlot, state);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return block.load(slot);
}

// Writes value into the command slot and wakes the peer whose state is in
// peerStateSlot unless it is awake or waits for nothing (a syscall saved).
inline void StoreCommandAndWake(SharedBlock& block, int32_t value, int peerStateSlot) {
    block.store(kCommandSlot, value);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const int32_t peer = block.load(peerStateSlot);
    if (peer != kPeerAwake && peer != kPeerIdle)
        FutexWakeAll(block.address(kCommandSlot));
}

// Sleeps on the command slot while it holds expected, at most timeoutNs,
// with the state asleep published for the time of the wait.
inline void SleepOnCommandSlot(SharedBlock& block, int stateSlot, int32_t expected,
                               int64_t timeoutNs) {
    if (PublishThenLoad(block, stateSlot, kPeerAsleep, kCommandSlot) == expected)
        FutexWait(block.address(kCommandSlot), expected, timeoutNs);
    block.store(stateSlot, kPeerAwake);
}

// How long a side spins before it sleeps, bounded by time (the cost of a
// pause instruction differs tenfold between processors), and only while the
// peer can answer.
// The library, for a server that is awake on another processor (it answers
// within a microsecond or two unless it is preempted):
constexpr int64_t kAnswerSpinNs = 20'000;
// The library, for a server it has just woken on another processor: about
// the time a sleeping processor takes to wake, so that an exchange costs one
// wake-up and not two; but, for a program that paces its reads, never more
// than a hundredth of the time since its previous command, so that a program
// reading a thousand times a second does not spend a tenth of a processor
// waiting (it sleeps and is woken). See WakeSpinNs().
constexpr int64_t kWakeSpinNs = 100'000;
constexpr int64_t kWakeSpinShareOfPace = 100;
// The server, for the next command of a program that comes back at once.
constexpr int64_t kServerSpinNs = 20'000;

// How long the library spins for a server it has just woken, given the time
// since its previous command returned. A program that comes back at once
// (sooner than the server's own spin: it reads back to back) spins the whole
// kWakeSpinNs: it is busy reading anyway, and an answer caught while spinning
// leaves both sides awake, so that the next exchanges need no wake-up at
// all. Sleeping at once instead would make every read of such a program two
// wake-ups, for as long as it reads.
inline int64_t WakeSpinNs(int64_t paceNs) {
    if (paceNs < kServerSpinNs)
        return kWakeSpinNs;
    return std::min(kWakeSpinNs, paceNs / kWakeSpinShareOfPace);
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins until done() holds, peerCanAnswer() stops holding, or boundNs have
// passed; returns done().
template <typename Done, typename PeerCanAnswer>
bool SpinWhilePeerCanAnswer(Done&& done, PeerCanAnswer&& peerCanAnswer, int64_t boundNs) {
    if (done())
        return true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(boundNs);
    for (;;) {
        for (int i = 0; i < 8; ++i) {
            if (done())
                return true;
            CpuRelax();
        }
        if (!peerCanAnswer() || std::chrono::steady_clock::now() >= until)
            return done();
    }
}

}  // namespace vx310
