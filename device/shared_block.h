#pragma once

// The command block in shared memory, and the named locks beside it: one
// program at a time drives the recorder, one server at a time serves it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/status.h"
#include "common/unique_fd.h"
#include "device/block_slots.h"

namespace vx310 {

using virelo::Result;
using virelo::Status;
using virelo::UniqueFd;

// Name of the shared memory object, one per user: the one the environment
// variable VX310_BLOCK_NAME names (tests run side by side; the library hands
// its name to the server it starts); else "/ShareVX310Data.<uid>.<secret>",
// the secret a random text kept in the user's runtime folder
// ($XDG_RUNTIME_DIR/vx310-block, readable by the user only; without a
// private runtime folder, in $HOME/.vx310, made for the user only), so that
// no other user can take the name before them; else, with neither,
// "/ShareVX310Data.<uid>". A recorder named by the variable
// VX310_RECORDER (letters, digits, "-" and "_", at most 32) adds "." and its
// name: each recorder of the user has a block and a server of its own.
std::string BlockName();
constexpr const char* kRecorderNameVariable = "VX310_RECORDER";

// The secret of BlockName() in runtimeFolder, made when missing; nothing
// when the folder is not the user's own with mode 0700, or the file is not
// the user's own readable by them only.
std::optional<std::string> BlockNameSecret(const std::string& runtimeFolder);
constexpr const char* kBlockNameVariable = "VX310_BLOCK_NAME";

inline std::string ProgramLockName(const std::string& block) {
    return block + ".program";
}
inline std::string ServerLockName(const std::string& block) {
    return block + ".server";
}

// How long opening the block may wait for the lock that guards its
// creation and removal.
constexpr int kLockWaitMs = 2000;

// A shared memory object of the user's own, opened or created.
struct OwnShm {
    UniqueFd fd;
    bool created = false;
};
// Opens (creating exclusively when missing) a shared memory object of the
// user's own; an existing object is used only when fstat shows it is the
// user's with mode 0600, else the failure's system error is EPERM.
Result<OwnShm> OpenOwnShm(const std::string& name);

// A named lock: a shared memory object of the user's own (mode 0600),
// created exclusively, and an flock on it.
class NamedLock {
  public:
    enum class Outcome { Taken, HeldElsewhere };
    // Takes the lock without waiting. Fails when the object cannot be made
    // or is not the user's own.
    Result<Outcome> take(const std::string& name);
    // Whether a lock of this name is held by a live process now, without
    // keeping it.
    static bool HeldByOthers(const std::string& name);
    // Releases the lock; removeName also removes the object's name.
    void release(bool removeName);
    ~NamedLock() { release(false); }
    bool held() const { return fd_.valid(); }

  private:
    UniqueFd fd_;
    std::string name_;
};

// One process's handle on the shared block. Every process that opens the
// block holds a shared lock on it; the first opener of a block nobody else
// holds clears it (a fresh block holds zeros), and the last one to release
// it removes the name, as a named block disappears with its last handle.
// Slots are read and written as atomics: arguments first, then a release
// store of the command slot; acquire loads while waiting.
class SharedBlock {
  public:
    // Creates the block or opens the existing one. A block of another user
    // fails with the system error EPERM.
    static Result<std::unique_ptr<SharedBlock>> Open(const std::string& name);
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
    SharedBlock(std::string name, UniqueFd fd, int32_t* slots);
    std::string name_;
    UniqueFd fd_;
    int32_t* slots_;
};

}  // namespace vx310
