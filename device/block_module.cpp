#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/program_folder.h"
#include "device/block_module.h"

extern char** environ;

namespace vx310 {
namespace {

constexpr const char* kServerFile = "VX310E";

// Owns the block for the lifetime of the loaded library.
struct BlockModule {
    BlockModule() {
        std::string error;
        block = SharedBlock::Open(BlockName(), &error);
        if (!block) {
            std::fprintf(stderr, "Error creating memory mapped file (%s)\n", error.c_str());
        }
    }
    std::unique_ptr<SharedBlock> block;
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
// the folders of PATH.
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
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + kServerFile;
        if (IsExecutable(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

}  // namespace

SharedBlock* LibraryBlock() {
    return Module().block.get();
}

bool LaunchServer() {
    std::string server = FindServer();
    if (server.empty()) {
        return false;
    }
    // The server watches the program that started it and leaves if it dies
    // without asking it to stop.
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string(*e).rfind("VX310E_OWNER_PID=", 0) != 0)
            env.emplace_back(*e);
    }
    env.push_back("VX310E_OWNER_PID=" + std::to_string(getpid()));
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{server.data(), nullptr};

    // Double fork: the server lives on its own and never becomes our zombie.
    pid_t child = fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        setsid();
        if (fork() == 0) {
            execve(argv[0], argv.data(), envp.data());
        }
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace vx310
