#pragma once

// The device command block shared by libvx310d and the VX310E server: its slot
// layout, its name, and the POSIX shared memory object behind it.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vx310 {

constexpr int kSlotCount = 104;
constexpr size_t kBlockBytes = kSlotCount * sizeof(int32_t);  // 416

enum Slot : int {
    kCommandSlot = 0,
    kArgument1Slot = 1,
    kArgument2Slot = 2,
    kFrameFirstSlot = 10,  // slots 10..17 hold one frame
    kStatusSlot = 100,
    kStartRequestSlot = 101,
    kStartClearSlot1 = 102,
    kStartClearSlot2 = 103,
};
constexpr int kFrameSlots = 8;

enum Command : int32_t {
    kNoCommand = 0,
    kLedOn = 1,
    kLedOff = 2,
    kSetGain = 3,
    kReadFrame = 4,
};

constexpr int32_t kServing = 123;
constexpr int32_t kStopRequest = 333;
constexpr int32_t kStartRequest = 222;

// The server writes its process id here before it serves; the library
// reads it to tell a slow server from a dead one. Tools and tests use it too.
constexpr int kServerPidSlot = 90;
// Why no server serves: a DeviceProblem code (vx310d_api.h), written by the
// server that cannot use its source, or by a server that could not be
// started. StartDevice clears it.
constexpr int kServerProblemSlot = 91;
// The server marks each frame it writes in the frame's last slot: a sample
// read now, or nothing new from its source (a silent serial line).
constexpr int kFrameMarkSlot = kFrameFirstSlot + 7;
constexpr int32_t kFrameMarkFresh = 0;
constexpr int32_t kFrameMarkNothingNew = 1;

// How long a command may wait for the server before the library gives up on
// it. Far beyond any healthy answer (microseconds), short enough that a dead
// server never looks like a frozen program.
constexpr int kServerWaitBoundMs = 500;

// Name of the shared memory object: "/ShareVX310Data.<uid>", one per user,
// unless the environment variable VX310_BLOCK_NAME names another one (tests
// run side by side).
std::string BlockName();
constexpr const char* kBlockNameVariable = "VX310_BLOCK_NAME";

// The lock objects beside the block: one program at a time drives the
// recorder, one server at a time serves it.
inline std::string ProgramLockName(const std::string& block) {
    return block + ".program";
}
inline std::string ServerLockName(const std::string& block) {
    return block + ".server";
}

// How long opening the block may wait for the lock that guards its
// creation and removal.
constexpr int kLockWaitMs = 2000;

// A named lock: a shared memory object of the user's own (mode 0600),
// created exclusively, and an flock on it. An existing object is used only
// when it belongs to the user with mode 0600.
class NamedLock {
  public:
    enum class Outcome { Taken, HeldElsewhere, Refused };
    // Takes the lock without waiting. Refused (with error filled) when the
    // object cannot be made or is not the user's own.
    Outcome take(const std::string& name, std::string* error);
    // Whether a lock of this name is held by a live process now, without
    // keeping it.
    static bool HeldByOthers(const std::string& name);
    // Releases the lock; removeName also removes the object's name.
    void release(bool removeName);
    ~NamedLock() { release(false); }
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    std::string name_;
};

// Opens (creating exclusively when missing) a shared memory object of the
// user's own; an existing object is used only when fstat shows it is the
// user's with mode 0600. Returns the descriptor, or -1 with error filled.
int OpenOwnShm(const std::string& name, bool* created, std::string* error);

// One process's handle on the shared block. Every process that opens the
// block holds a shared lock on it; the first opener of a block nobody else
// holds clears it (a fresh block holds zeros), and the last one to release
// it removes the name, as a named block disappears with its last handle.
class SharedBlock {
  public:
    // Creates the block or opens the existing one. Returns null and fills
    // error when it cannot be created or mapped.
    static std::unique_ptr<SharedBlock> Open(const std::string& name, std::string* error);
    ~SharedBlock();
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    int32_t load(int slot) const {
        return std::atomic_ref<int32_t>(slots_[slot]).load(std::memory_order_acquire);
    }
    void store(int slot, int32_t value) {
        std::atomic_ref<int32_t>(slots_[slot]).store(value, std::memory_order_release);
    }
    int32_t* address(int slot) { return &slots_[slot]; }

  private:
    SharedBlock(std::string name, int fd, int32_t* slots);
    std::string name_;
    int fd_;
    int32_t* slots_;
};

// Futex calls on a slot, shared between processes (no private flag).
void FutexWakeAll(int32_t* address);
// Sleeps while *address == expected, at most timeoutNs; returns on a wake,
// a change, a signal or the timeout.
void FutexWait(int32_t* address, int32_t expected, int64_t timeoutNs);

// Who waits how. Each side of the handshake publishes whether it is awake
// and the processor it last ran on, so that the other side spins only while
// it can be answered: a spin for a peer that shares our processor, or that
// sleeps, only keeps it from running. Slots 92 to 99 are used by nothing
// else; 97 to 99 stay free.
//   92  the server's PeerState
//   93  the server's processor (CpuTag)
//   94  the library's PeerState
//   95  the processor of the thread that calls the library (CpuTag)
//   96  microseconds from the library's last answer to its next command,
//       saturated: how soon the program comes back
constexpr int kServerStateSlot = 92;
constexpr int kServerCpuSlot = 93;
constexpr int kLibraryStateSlot = 94;
constexpr int kLibraryCpuSlot = 95;
constexpr int kLibraryPaceSlot = 96;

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
// wake-up and not two; but never more than a hundredth of the time since
// its previous command, so that a program reading a thousand times a second
// does not spend a tenth of a processor waiting (it sleeps and is woken).
constexpr int64_t kWakeSpinNs = 100'000;
constexpr int64_t kWakeSpinShareOfPace = 100;
// The server, for the next command of a program that comes back at once.
constexpr int64_t kServerSpinNs = 20'000;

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
