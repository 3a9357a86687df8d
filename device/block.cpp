#include "device/block.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace vx310 {

std::string BlockName() {
    const char* name = std::getenv(kBlockNameVariable);
    if (name == nullptr || *name == '\0') {
        return "/ShareVX310Data";
    }
    std::string result(name);
    if (result.front() != '/') {
        result.insert(result.begin(), '/');
    }
    return result;
}

namespace {

std::string SystemError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

bool SameObject(int fd, const std::string& name) {
    int again = shm_open(name.c_str(), O_RDWR, 0);
    if (again < 0) {
        return false;
    }
    struct stat a {
    }, b{};
    bool same =
        fstat(fd, &a) == 0 && fstat(again, &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
    close(again);
    return same;
}

}  // namespace

std::unique_ptr<SharedBlock> SharedBlock::Open(const std::string& name, std::string* error) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            *error = SystemError("shm_open");
            return nullptr;
        }
        bool alone = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!alone && flock(fd, LOCK_SH) != 0) {
            *error = SystemError("flock");
            close(fd);
            return nullptr;
        }
        // The last holder of an older object may have removed its name while
        // we waited for the lock: start again with the current one.
        if (!SameObject(fd, name)) {
            close(fd);
            continue;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 ||
            (static_cast<size_t>(st.st_size) < kBlockBytes && ftruncate(fd, kBlockBytes) != 0)) {
            *error = SystemError("ftruncate");
            close(fd);
            return nullptr;
        }
        void* map = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            *error = SystemError("mmap");
            close(fd);
            return nullptr;
        }
        if (alone) {
            // Nobody else holds it: whatever it holds is left over from a
            // process that is gone.
            std::memset(map, 0, kBlockBytes);
            flock(fd, LOCK_SH);
        }
        return std::unique_ptr<SharedBlock>(new SharedBlock(name, fd, static_cast<int32_t*>(map)));
    }
    *error = "shm_open: the block keeps disappearing";
    return nullptr;
}

SharedBlock::SharedBlock(std::string name, int fd, int32_t* slots)
    : name_(std::move(name)), fd_(fd), slots_(slots) {}

SharedBlock::~SharedBlock() {
    munmap(slots_, kBlockBytes);
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        shm_unlink(name_.c_str());
    }
    close(fd_);
}

void FutexWakeAll(int32_t* address) {
    syscall(SYS_futex, address, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void FutexWait(int32_t* address, int32_t expected, int64_t timeoutNs) {
    if (timeoutNs <= 0) {
        return;
    }
    struct timespec timeout {};
    timeout.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
    timeout.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
    syscall(SYS_futex, address, FUTEX_WAIT, expected, &timeout, nullptr, 0);
}

}  // namespace vx310
