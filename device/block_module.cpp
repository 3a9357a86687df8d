#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "device/block_module.h"
#include "device/vx310d_api.h"

extern char** environ;

namespace vx310 {
namespace {

constexpr const char* kServerFile = "VX310E";

// Owns the block, and the program lock, for the lifetime of the loaded
// library.
struct BlockModule {
    BlockModule() : name(BlockName()) {
        Result<std::unique_ptr<SharedBlock>> opened = SharedBlock::Open(name);
        if (opened.ok()) {
            block = std::move(opened.value());
        } else {
            std::fprintf(stderr, "Error creating memory mapped file (%s)\n",
                         opened.message().c_str());
            switch (opened.status().systemError()) {
                case EPERM:
                    problem = kProblemBlockNotOwn;
                    break;
                case ENOSPC:
                case ENOMEM:
                    problem = kProblemSharedMemoryFull;
                    break;
                default:
                    problem = kProblemNone;
            }
        }
        takeProgramLock();
    }
    void takeProgramLock() {
        if (!block || programLock.held())
            return;
        if (Result<NamedLock::Outcome> taken = programLock.take(ProgramLockName(name));
            !taken.ok()) {
            if (problem != kProblemBlockNotOwn)  // told once
                std::fprintf(stderr, "vx310d: %s\n", taken.message().c_str());
            // Another user's object under the lock's name: said as such,
            // not as another program of this user.
            if (taken.status().systemError() == EPERM)
                problem = kProblemBlockNotOwn;
        }
    }
    ~BlockModule() { programLock.release(true); }

    std::string name;
    std::unique_ptr<SharedBlock> block;
    int32_t problem = kProblemNone;
    NamedLock programLock;
};

BlockModule& Module() {
    static BlockModule module;
    return module;
}

// Created as the library is loaded, not at the first call.
[[maybe_unused]] const bool kLoadedAtStart = (Module(), true);

bool IsExecutable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program's own folder first, then its installed library folder, then
// the folders of PATH that are absolute (an empty or relative entry would
// run whatever lies in the current folder).
std::string FindServer() {
    std::string local = virelo::ExecutableFolder() + "/" + kServerFile;
    if (IsExecutable(local)) {
        return local;
    }
    std::string installed = virelo::InstalledLibraryFolder() + "/" + kServerFile;
    if (IsExecutable(installed)) {
        return installed;
    }
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate = folder + "/" + kServerFile;
            if (IsExecutable(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

SharedBlock* LibraryBlock() {
    return Module().block.get();
}

int32_t BlockProblem() {
    return Module().problem;
}

bool DrivesRecorder() {
    BlockModule& module = Module();
    module.takeProgramLock();
    return module.programLock.held();
}

int32_t LaunchServer() {
    std::string server = FindServer();
    if (server.empty()) {
        return kProblemServerMissing;
    }
    // The server watches the program that started it and leaves if it dies
    // without asking it to stop.
    std::vector<std::string> env;
    const std::string blockVariable = std::string(kBlockNameVariable) + "=";
    const std::string recorderVariable = std::string(kRecorderNameVariable) + "=";
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.rfind("VX310E_OWNER_PID=", 0) != 0 && entry.rfind(blockVariable, 0) != 0 &&
            entry.rfind(recorderVariable, 0) != 0)
            env.emplace_back(entry);
    }
    env.push_back("VX310E_OWNER_PID=" + std::to_string(getpid()));
    // The server serves the block this library opened (the recorder's name
    // in it), whatever it would find on its own.
    env.push_back(blockVariable + Module().name);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{server.data(), nullptr};
    SharedBlock* block = LibraryBlock();

    // Double fork: the server lives on its own and never becomes our zombie.
    pid_t child = fork();
    if (child < 0) {
        return kProblemServerNotStarted;
    }
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            execve(argv[0], argv.data(), envp.data());
            // The server could not be started: say so where the program
            // looks while it waits for a server.
            if (block != nullptr)
                block->store(kServerProblemSlot, kProblemServerNotStarted);
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return kProblemNone;
}

void RemoveDeadServerLock() {
    NamedLock lock;
    Result<NamedLock::Outcome> taken = lock.take(ServerLockName(Module().name));
    if (taken.ok() && taken.value() == NamedLock::Outcome::Taken)
        lock.release(true);
}

}  // namespace vx310
