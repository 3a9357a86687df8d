/*
 * Creates, opens and removes the shared memory block and the named lock objects, and uses flock on
 * their descriptors to learn whether anyone still holds them. BlockName builds the name, with a
 * secret from a private folder where there is one. OpenOwnShm opens or creates an object and
 * checks its owner and mode; SharedBlock::Open and NamedLock::take both start from it. Users of a
 * block keep a shared lock, so getting the exclusive one shows that nobody else has it. The kernel
 * drops a lock when its last descriptor closes, also when a process dies.
 */
#include "device/shared_block.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vx310 {

std::optional<std::string> BlockNameSecret(const std::string& runtimeFolder) {
    struct stat folder {};
    // An empty or relative path is refused before the file system is asked. The mask 0077 refuses
    // any right of group or others: mode 0700 passes, 0750 does not.
    if (runtimeFolder.empty() || runtimeFolder.front() != '/' ||
        lstat(runtimeFolder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        folder.st_uid != geteuid() || (folder.st_mode & 0077) != 0)
        return std::nullopt;
    const std::string path = runtimeFolder + "/vx310-block";
    constexpr size_t kSecretLength = 32;
    // O_EXCL lets just one of several programs starting together write the secret. Failing to
    // create the file is no error here, since it normally exists already; the checks on the file
    // opened below decide.
    UniqueFd made(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (made.valid()) {
        unsigned char random[kSecretLength / 2];
        if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            return std::nullopt;
        std::string secret;
        // Each byte gives two digits, high half first, so 16 random bytes fill the 32 characters;
        // 0xA7 becomes "a7".
        for (unsigned char byte : random) {
            constexpr char kHex[] = "0123456789abcdef";
            secret += kHex[byte >> 4];
            secret += kHex[byte & 15];
        }
        if (write(made.get(), secret.data(), secret.size()) != static_cast<ssize_t>(secret.size()))
            return std::nullopt;
    }
    UniqueFd file(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != geteuid() || (info.st_mode & 0077) != 0)
        return std::nullopt;
    char text[kSecretLength];
    if (read(file.get(), text, sizeof text) != static_cast<ssize_t>(sizeof text))
        return std::nullopt;  // being written by another program of the user, or damaged
    std::string secret(text, sizeof text);
    // The text becomes part of a shared memory name, so nothing but hexadecimal digits may get
    // into it.
    if (secret.find_first_not_of("0123456789abcdef") != std::string::npos)
        return std::nullopt;
    return secret;
}

namespace {

// ".<name>" for the recorder the environment names; nothing for the
// default one or a name that is not one.
std::string RecorderSuffix() {
    const char* recorder = std::getenv(kRecorderNameVariable);
    if (recorder == nullptr || *recorder == '\0')
        return "";
    const std::string name(recorder);
    if (name.size() > 32 || name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRS"
                                                   "TUVWXYZ0123456789-_") != std::string::npos)
        return "";
    return "." + name;
}

// "$HOME/.vx310", made for the user only when missing; empty without a home.
std::string PrivateHomeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/')
        return {};
    const std::string folder = std::string(home) + "/.vx310";
    mkdir(folder.c_str(), 0700);  // BlockNameSecret checks what is there
    return folder;
}

}  // namespace

std::string BlockName() {
    const char* name = std::getenv(kBlockNameVariable);
    if (name == nullptr || *name == '\0') {
        // For user 1000 without a secret and with the recorder "lab2" the result is
        // "/ShareVX310Data.1000.lab2".
        const std::string base = "/ShareVX310Data." + std::to_string(geteuid());
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::optional<std::string> secret = BlockNameSecret(runtime != nullptr ? runtime : "");
        if (!secret)
            secret = BlockNameSecret(PrivateHomeFolder());
        if (secret)
            return base + "." + *secret + RecorderSuffix();
        return base + RecorderSuffix();
    }
    std::string result(name);
    // Names for shm_open start with a slash, so "test" becomes "/test"; the recorder's suffix is
    // added to a given name as well.
    if (result.front() != '/') {
        result.insert(result.begin(), '/');
    }
    return result + RecorderSuffix();
}

namespace {

// The default argument reads errno at the moment of the call, so no other system call may come
// between the failure and this one. posix_fallocate returns its error instead of setting errno,
// and its caller passes it in.
Status SystemFailure(const char* what, int error = errno) {
    return Status::Failure(std::string(what) + ": " + std::strerror(error), error);
}

UniqueFd OpenShm(const std::string& name, int flags, mode_t mode = 0) {
    return UniqueFd(shm_open(name.c_str(), flags | O_CLOEXEC, mode));
}

// Compares inode and device of the open object with those the name leads to now; a name that was
// removed, or made again for a new object, gives false.
bool SameObject(int fd, const std::string& name) {
    UniqueFd again = OpenShm(name, O_RDWR);
    struct stat a {
    }, b{};
    return again.valid() && fstat(fd, &a) == 0 && fstat(again.get(), &b) == 0 &&
           a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// Takes a shared lock, waiting at most kLockWaitMs for a holder of the
// exclusive one (an opener setting the block up, a last holder removing it).
Status SharedLockInTime(int fd) {
    // Counts its own sleeps, not a clock: 400 sleeps of 5 ms reach the limit of 2000 ms. An
    // interrupted attempt is repeated like a refused one.
    for (int waited = 0;; waited += 5) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0)
            return {};
        if (errno != EWOULDBLOCK && errno != EINTR)
            return SystemFailure("flock");
        if (waited >= kLockWaitMs) {
            return Status::Failure("another process has held the block's lock for " +
                                       std::to_string(kLockWaitMs) + " ms",
                                   EWOULDBLOCK);
        }
        usleep(5000);
    }
}

}  // namespace

Result<OwnShm> OpenOwnShm(const std::string& name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Exclusive creation comes first because its success is what tells a new object from an
        // existing one.
        UniqueFd fd = OpenShm(name, O_RDWR | O_CREAT | O_EXCL, 0600);
        if (fd.valid()) {
            // The umask may have taken bits from the requested mode, and the next opener accepts
            // exactly 0600.
            fchmod(fd.get(), 0600);
            return OwnShm{std::move(fd), true};
        }
        if (errno != EEXIST)
            return SystemFailure("shm_open");
        fd = OpenShm(name, O_RDWR);
        if (!fd.valid()) {
            if (errno == ENOENT)
                continue;  // removed meanwhile: create it again
            return SystemFailure("shm_open");
        }
        struct stat st {};
        if (fstat(fd.get(), &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 07777) != 0600)
            return Status::Failure(name + " exists but is not this user's own with mode 0600",
                                   EPERM);
        return OwnShm{std::move(fd), false};
    }
    return Status::Failure("shm_open: " + name + " keeps disappearing", ENOENT);
}

Result<NamedLock::Outcome> NamedLock::take(const std::string& name) {
    // A lock held from an earlier call is given up first, with its name left in place.
    release(false);
    Result<OwnShm> opened = OpenOwnShm(name);
    if (!opened.ok())
        return opened.status();
    UniqueFd& fd = opened.value().fd;
    // When the lock is not granted, the descriptor closes with the local result and held() stays
    // false.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return Outcome::HeldElsewhere;
    fd_ = std::move(fd);
    name_ = name;
    return Outcome::Taken;
}

bool NamedLock::HeldByOthers(const std::string& name) {
    UniqueFd fd = OpenShm(name, O_RDONLY);
    // A shared lock is refused only while someone has the exclusive one; if it is granted, it ends
    // with fd on return. A NamedLock held in this same process counts too, since each opening has
    // a lock of its own. A missing name gives false.
    return fd.valid() && flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

void NamedLock::release(bool removeName) {
    if (!fd_.valid())
        return;
    // The name goes while the lock is still held. In the other order another process could take
    // the lock in between and then lose the name of the object it holds.
    if (removeName)
        shm_unlink(name_.c_str());
    fd_.reset();
}

Result<std::unique_ptr<SharedBlock>> SharedBlock::Open(const std::string& name) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        Result<OwnShm> opened = OpenOwnShm(name);
        if (!opened.ok())
            return opened.status();
        UniqueFd fd = std::move(opened.value().fd);
        // Getting the exclusive lock at once means that no other process uses the block, which
        // makes this one responsible for clearing it.
        const bool alone = flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
        if (!alone) {
            if (Status locked = SharedLockInTime(fd.get()); !locked.ok())
                return locked;
        }
        // The last holder of an older object may have removed its name while
        // we waited for the lock: start again with the current one.
        if (!SameObject(fd.get(), name))
            continue;
        // The block's pages are reserved before it is mapped: in a full
        // shared memory, touching a page only sized would end the process
        // with SIGBUS.
        struct stat st {};
        if (fstat(fd.get(), &st) != 0)
            return SystemFailure("fstat");
        // st_blocks counts units of 512 bytes, so the second test finds an object that has its
        // full size but not all its pages.
        if (static_cast<size_t>(st.st_size) < kBlockBytes ||
            static_cast<size_t>(st.st_blocks) * 512 < kBlockBytes) {
            if (int error = posix_fallocate(fd.get(), 0, kBlockBytes); error != 0) {
                if (alone)
                    shm_unlink(name.c_str());  // no empty block left for the next one
                return SystemFailure("posix_fallocate", error);
            }
        }
        void* map = mmap(nullptr, kBlockBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (map == MAP_FAILED)
            return SystemFailure("mmap");
        if (alone) {
            // Nobody else holds it: whatever it holds is left over from a
            // process that is gone.
            std::memset(map, 0, kBlockBytes);
            // Changed to a shared lock only after the clearing: openers waiting in
            // SharedLockInTime go on from here and find zeros, not leftovers.
            flock(fd.get(), LOCK_SH);
        }
        return std::unique_ptr<SharedBlock>(
            new SharedBlock(name, std::move(fd), static_cast<int32_t*>(map)));
    }
    return Status::Failure("shm_open: the block keeps disappearing", ENOENT);
}

SharedBlock::SharedBlock(std::string name, UniqueFd fd, int32_t* slots)
    : name_(std::move(name)), fd_(std::move(fd)), slots_(slots) {}

SharedBlock::~SharedBlock() {
    munmap(slots_, kBlockBytes);
    // The exclusive lock is granted only if no other process still has its shared one, so just the
    // last holder removes the name. fd_ closes after this body, which keeps the lock through the
    // removal; an opener that was waiting then sees through SameObject that its object is out of
    // date.
    if (flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
        shm_unlink(name_.c_str());
    }
}

}  // namespace vx310
