/*
 * Opens per-user shared memory objects and uses flock on their descriptors to tell who is still
 * alive, since the kernel drops a lock once its last descriptor closes, even after a crash. Both
 * NamedLock and SharedBlock get their descriptor from OpenOwnShm. A NamedLock keeps an exclusive
 * lock while held, whereas each SharedBlock settles on a shared one. An exclusive lock obtained at
 * opening or closing therefore means that no other handle is present, which decides who clears the
 * block and who removes its name.
 */
#include "device/block.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sched.h>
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

// An empty variable counts as unset, and a missing leading slash is added: "test" becomes "/test".
std::string BlockName() {
    const char* name = std::getenv(kBlockNameVariable);
    if (name == nullptr || *name == '\0') {
        return "/ShareVX310Data." + std::to_string(geteuid());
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
    // Device and inode identify the object itself, as the name may by now belong to a newer one.
    bool same =
        fstat(fd, &a) == 0 && fstat(again, &b) == 0 && a.st_ino == b.st_ino && a.st_dev == b.st_dev;
    close(again);
    return same;
}

// Takes a shared lock, waiting at most kLockWaitMs for a holder of the
// exclusive one (an opener setting the block up, a last holder removing it).
bool SharedLockInTime(int fd, std::string* error) {
    // Counts nominal 5 ms sleeps, not clock time: with kLockWaitMs at 2000 it tries 401 times. An
    // interrupted flock is simply tried again.
    for (int waited = 0;; waited += 5) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *error = SystemError("flock");
            return false;
        }
        if (waited >= kLockWaitMs) {
            *error = "another process has held the block's lock for " +
                     std::to_string(kLockWaitMs) + " ms";
            return false;
        }
        usleep(5000);
    }
}

}  // namespace

int OpenOwnShm(const std::string& name, bool* created, std::string* error) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        // O_EXCL makes exactly one of several racing processes the creator; the others get EEXIST
        // and open the existing object below.
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *created = true;
            // The umask can strip bits from the mode given to shm_open, and later openers insist
            // on exactly 0600.
            fchmod(fd, 0600);
            return fd;
        }
        if (errno != EEXIST) {
            *error = SystemError("shm_open");
            return -1;
        }
        fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) {
            if (errno == ENOENT)
                continue;  // removed meanwhile: create it again
            *error = SystemError("shm_open");
            return -1;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 07777) != 0600) {
            close(fd);
            *error = name + " exists but is not this user's own with mode 0600";
            return -1;
        }
        *created = false;
        return fd;
    }
    *error = "shm_open: " + name + " keeps disappearing";
    return -1;
}

NamedLock::Outcome NamedLock::take(const std::string& name, std::string* error) {
    // Drops a lock this object already holds, so its descriptor isn't leaked; the old name stays.
    release(false);
    bool created = false;
    int fd = OpenOwnShm(name, &created, error);
    if (fd < 0)
        return Outcome::Refused;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return Outcome::HeldElsewhere;
    }
    fd_ = fd;
    name_ = name;
    return Outcome::Taken;
}

bool NamedLock::HeldByOthers(const std::string& name) {
    int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only EWOULDBLOCK proves a holder; other failures count as not held. Closing the descriptor
    // gives back a shared lock gained by the probe.
    bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

void NamedLock::release(bool removeName) {
    if (fd_ < 0)
        return;
    if (removeName)
        shm_unlink(name_.c_str());
    close(fd_);
    fd_ = -1;
}

std::unique_ptr<SharedBlock> SharedBlock::Open(const std::string& name, std::string* error) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        bool created = false;
        int fd = OpenOwnShm(name, &created, error);
        if (fd < 0) {
            return nullptr;
        }
        // Succeeds only when no other handle holds a lock, so the result also decides whether the
        // contents may be cleared.
        bool alone = flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!alone && !SharedLockInTime(fd, error)) {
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
        // Grows a new, empty object to kBlockBytes before it is mapped, because touching pages
        // beyond the end of an object raises SIGBUS.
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
            // Downgraded only after clearing, so openers waiting in SharedLockInTime never see the
            // stale contents.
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
    // Fails while another handle keeps its shared lock, so only the last one removes the name.
    // Unlinking comes before close: an opener that was waiting for the lock then finds the name
    // gone in SameObject and starts again.
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        shm_unlink(name_.c_str());
    }
    close(fd_);
}

int32_t CurrentCpuTag() {
    const int cpu = sched_getcpu();
    // Shifted by one so that processor 0 gives 1 and zero can mean unknown.
    return cpu >= 0 ? cpu + 1 : 0;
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
