// The command block and its locks belong to their user: a block another user
// made, a lock another user holds, are refused with a message within a
// bound, and the server is looked for only where it was installed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "tests/device/device_test_support.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

using namespace vx310;

// Runs body in a child process as the user nobody; false when this process
// cannot switch users (not root).
bool RunAsNobody(const std::function<void()>& body) {
    if (geteuid() != 0)
        return false;
    passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr)
        return false;
    pid_t child = fork();
    if (child == 0) {
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            _exit(2);
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(BlockOwnership, ABlockAnotherUserMadeIsRefused) {
    ScopedBlockName blockName;
    bool made = RunAsNobody([&] {
        int fd = shm_open(blockName.name().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        _exit(fd >= 0 && ftruncate(fd, kBlockBytes) == 0 ? 0 : 1);
    });
    if (!made)
        GTEST_SKIP() << "cannot act as another user here (not root, or no user nobody)";
    auto opened = SharedBlock::Open(blockName.name());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.status().systemError(), EPERM);
    EXPECT_NE(opened.message().find("not this user's own"), std::string::npos) << opened.message();
    auto link = LibraryDeviceLink::Load();
    ASSERT_FALSE(link.ok());
    EXPECT_NE(link.message().find("non appartiene a questo utente"), std::string::npos)
        << link.message();
    shm_unlink(blockName.name().c_str());
}

TEST(BlockOwnership, AnOwnBlockWithLooseModeIsRefused) {
    ScopedBlockName blockName;
    int fd = shm_open(blockName.name().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    fchmod(fd, 0666);
    close(fd);
    auto opened = SharedBlock::Open(blockName.name());
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.status().systemError(), EPERM);
    EXPECT_NE(opened.message().find("mode 0600"), std::string::npos) << opened.message();
    shm_unlink(blockName.name().c_str());
}

TEST(BlockOwnership, ALockHeldForGoodIsRefusedWithinTheBound) {
    ScopedBlockName blockName;
    // A block whose creation lock somebody holds and never lets go.
    int fd = shm_open(blockName.name().c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, kBlockBytes), 0);
    pid_t holder = fork();
    if (holder == 0) {
        int own = shm_open(blockName.name().c_str(), O_RDWR, 0);
        flock(own, LOCK_EX);
        pause();
        _exit(0);
    }
    close(fd);
    ASSERT_TRUE(WaitUntil([&] {
        int probe = shm_open(blockName.name().c_str(), O_RDWR, 0);
        bool held = flock(probe, LOCK_SH | LOCK_NB) != 0;
        close(probe);
        return held;
    }));
    auto started = std::chrono::steady_clock::now();
    auto opened = SharedBlock::Open(blockName.name());
    auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(opened.ok());
    EXPECT_LT(waited, std::chrono::milliseconds(kLockWaitMs + 2000));
    EXPECT_NE(opened.message().find("held the block's lock"), std::string::npos)
        << opened.message();
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    shm_unlink(blockName.name().c_str());
}

// The default name carries a secret kept in the user's private runtime
// folder: no other user can take it beforehand.
TEST(BlockOwnership, TheDefaultBlockNameIsTheUsersAndUnguessable) {
    unsetenv(kBlockNameVariable);
    const std::string base = "/ShareVX310Data." + std::to_string(geteuid());
    TempFolder runtime;  // made 0700
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    const std::string name = BlockName();
    ASSERT_EQ(name.size(), base.size() + 1 + 32) << name;
    EXPECT_EQ(name.substr(0, base.size() + 1), base + ".");
    EXPECT_EQ(BlockName(), name) << "every program of the user finds the same";
    struct stat secret {};
    ASSERT_EQ(stat((runtime / "vx310-block").c_str(), &secret), 0);
    EXPECT_EQ(secret.st_mode & 0777, 0600u);

    TempFolder other;
    setenv("XDG_RUNTIME_DIR", other.path().c_str(), 1);
    EXPECT_NE(BlockName(), name);

    // A runtime folder others may read, or none: the secret is kept in a
    // folder of the user's own in the home.
    TempFolder home;
    const ScopedEnv homeVariable("HOME", home.path());
    chmod(other.path().c_str(), 0755);
    unlink((other / "vx310-block").c_str());
    const std::string fromHome = BlockName();
    EXPECT_EQ(fromHome.size(), base.size() + 1 + 32) << fromHome;
    EXPECT_NE(fromHome, name);
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(BlockName(), fromHome);
    struct stat kept {};
    ASSERT_EQ(stat((home / ".vx310").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0700u);

    // Nowhere private to keep it: the plain name.
    chmod((home / ".vx310").c_str(), 0755);
    EXPECT_EQ(BlockName(), base);
    unsetenv("HOME");
    EXPECT_EQ(BlockName(), base);
    chmod(other.path().c_str(), 0700);
    // A secret file that others may read is not trusted.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    chmod((runtime / "vx310-block").c_str(), 0644);
    EXPECT_EQ(BlockName(), base);
    unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace virelo::testing
