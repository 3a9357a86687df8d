#include "common/program_folder.h"

#include <string_view>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/build_info.h"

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
        std::filesystem::path(ExecutableFolder()) / build::kInstalledLibraryFolder;
    return folder.lexically_normal().string();
}

namespace {

// The home folder of the user the program runs as, from the user database
// (HOME may be unset or say anything).
std::string HomeOfUser() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return {};
    }
    return found->pw_dir;
}

// The folder exists (made when missing, for its user only) and is the
// user's own.
Status FolderIsTheUsers(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ignored);
    ::mkdir(folder.c_str(), 0700);
    return CheckUsersOwn(folder, OwnKind::Folder);
}

// The folders packages install into and the system keeps: a program run
// from there (by root, who may write anywhere) keeps no data beside itself.
bool IsSystemFolder(std::string_view folder) {
    for (std::string_view system : {"/usr", "/bin", "/sbin", "/lib", "/lib64", "/etc", "/var"}) {
        if (folder == system || (folder.starts_with(system) && folder.size() > system.size() &&
                                 folder[system.size()] == '/'))
            return true;
    }
    return folder == "/";
}

}  // namespace

Status CheckUsersOwn(const std::string& path, OwnKind kind) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return Status::Failure(std::strerror(errno), errno);
    if (kind == OwnKind::Folder && !S_ISDIR(info.st_mode))
        return Status::Failure("non è una cartella");
    if (kind == OwnKind::File && !S_ISREG(info.st_mode))
        return Status::Failure("non è un file");
    if (info.st_uid != getuid())
        return Status::Failure("appartiene a un altro utente");
    if ((info.st_mode & S_IWOTH) != 0 || ((info.st_mode & S_IWGRP) != 0 && info.st_gid != getgid()))
        return Status::Failure("altri utenti possono scriverci");
    return {};
}

Result<std::string> ChooseProgramFolder(const ProgramFolderSources& sources) {
    if (!sources.programFolderVariable.empty()) {
        const std::string& named = sources.programFolderVariable;
        // The folder the user named, through a link if it is one.
        std::error_code error;
        const std::filesystem::path real = std::filesystem::canonical(named, error);
        if (error)
            return named;  // missing: the caller says so
        if (Status usable = CheckUsersOwn(real.string(), OwnKind::Folder); !usable.ok()) {
            return Status::Failure("La cartella dei dati " + named +
                                   " (VIRELO_HOME) non si può "
                                   "usare (" +
                                   usable.message() +
                                   "): impostare VIRELO_HOME su una cartella dell'utente");
        }
        return named;
    }
    if (sources.executableFolderWritable && !IsSystemFolder(sources.executableFolder))
        return sources.executableFolder;
    // The user's own data folder: $XDG_DATA_HOME when it is an absolute
    // path, else .local/share in the home folder of the user the program
    // runs as. Never a folder that other users share.
    std::string data;
    if (!sources.xdgDataHome.empty() && sources.xdgDataHome.front() == '/') {
        data = sources.xdgDataHome;
    } else if (!sources.userHome.empty() && sources.userHome.front() == '/') {
        data = sources.userHome + "/.local/share";
    } else {
        return Status::Failure(
            "Impossibile trovare la cartella dei dati dell'utente (la cartella del programma " +
            sources.executableFolder + " non è scrivibile): impostare XDG_DATA_HOME o VIRELO_HOME");
    }
    std::string folder = data + "/virelo";
    if (Status usable = FolderIsTheUsers(folder); !usable.ok()) {
        return Status::Failure("La cartella dei dati " + folder + " non si può usare (" +
                               usable.message() +
                               "): impostare XDG_DATA_HOME o VIRELO_HOME su una cartella "
                               "dell'utente");
    }
    return folder;
}

Result<std::string> ProgramFolder() {
    ProgramFolderSources sources;
    if (const char* home = std::getenv(kProgramFolderVariable); home != nullptr)
        sources.programFolderVariable = home;
    sources.executableFolder = ExecutableFolder();
    sources.executableFolderWritable = access(sources.executableFolder.c_str(), W_OK) == 0;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr)
        sources.xdgDataHome = xdg;
    sources.userHome = HomeOfUser();
    return ChooseProgramFolder(sources);
}

}  // namespace virelo
