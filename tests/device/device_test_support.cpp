/*
 * Gives device tests command blocks of their own and polls for what other processes do. The block
 * name travels through the environment, so a ScopedBlockName must exist before
 * LoadLibraryAndObserve loads the library. The observer is a second handle on that block, through
 * which StopServer finds the server's process.
 */
#include "tests/device/device_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace virelo::testing {

ScopedBlockName::ScopedBlockName() {
    static std::atomic<int> counter{0};
    // The pid separates test processes and the counter separates names within one: the first ends
    // in -0, the next in -1.
    name_ = "/vx310test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    setenv(vx310::kBlockNameVariable, name_.c_str(), 1);
}

ScopedBlockName::~ScopedBlockName() {
    unsetenv(vx310::kBlockNameVariable);
    shm_unlink(vx310::ServerLockName(name_).c_str());
    shm_unlink(vx310::ProgramLockName(name_).c_str());
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    // Tells an unset variable from an empty one, so the destructor can restore either.
    had_ = old != nullptr;
    if (had_)
        old_ = old;
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_) {
        setenv(name_.c_str(), old_.c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool ShmExists(const std::string& name) {
    int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

LoadedLibrary LoadLibraryAndObserve(const std::string& blockName) {
    LoadedLibrary loaded;
    auto link = LibraryDeviceLink::Load();
    // ASSERT macros need a void function; a failed load leaves its pointer null for the caller to
    // check.
    EXPECT_TRUE(link.ok()) << link.message();
    if (link.ok())
        loaded.link = std::move(link.value());
    auto observer = vx310::SharedBlock::Open(blockName);
    EXPECT_TRUE(observer.ok()) << observer.message();
    if (observer.ok())
        loaded.observer = std::move(observer.value());
    return loaded;
}

void StopServer(LoadedLibrary& loaded) {
    // The pid is taken before the stop request; with 0 or less there is no process to wait for.
    pid_t pid = loaded.observer->load(vx310::kServerPidSlot);
    loaded.link->stopDevice();
    if (pid > 0) {
        EXPECT_TRUE(WaitUntil([&] { return ProcessGone(pid); }));
    }
}

}  // namespace virelo::testing
