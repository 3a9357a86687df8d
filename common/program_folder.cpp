#include "common/program_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace virelo {

std::string ExecutableFolder() {
    std::vector<char> path(4096);
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        return ".";
    std::string exe(path.data(), static_cast<size_t>(n));
    return exe.substr(0, exe.find_last_of('/'));
}

std::string InstalledLibraryFolder() {
    const std::filesystem::path folder =
        std::filesystem::path(ExecutableFolder()) / VIRELO_INSTALLED_LIBRARY_FOLDER;
    return folder.lexically_normal().string();
}

std::string ProgramFolder() {
    if (const char* home = std::getenv(kProgramFolderVariable); home != nullptr && *home != '\0') {
        return home;
    }
    std::string exeFolder = ExecutableFolder();
    if (access(exeFolder.c_str(), W_OK) == 0) {
        return exeFolder;
    }
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
        data = xdg;
    } else if (const char* user = std::getenv("HOME"); user != nullptr && *user != '\0') {
        data = std::string(user) + "/.local/share";
    } else {
        data = "/tmp";
    }
    std::string folder = data + "/virelo";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

}  // namespace virelo
