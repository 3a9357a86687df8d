/*
 * Keeps one small text file per recorder in a private folder, so that separate programs can see
 * which recorders run. Publishing writes a status as key=value lines to a temporary file and
 * renames it over the old one; listing parses the files and drops those whose process is gone;
 * withdrawing removes a file only if it carries this process's id. All three get the folder from
 * RecorderStatusFolder(), which checks it anew on each call.
 */
#include "acquisition/recorder_status.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace virelo {
namespace {

constexpr const char* kSuffix = ".stato";

// A raw line break would cut the value short and could start a false key. The backslash is doubled
// so that Unescaped() can tell text from escapes.
std::string Escaped(const std::string& value) {
    std::string out;
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Takes each escape as a pair, left to right, so two backslashes and an n come back as one
// backslash and an n, not as a line break. A lone backslash at the end is kept.
std::string Unescaped(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// A folder of the user's own that only they may enter, made when missing.
Status OwnPrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::Failure("la cartella " + path + " non si crea: " + std::strerror(errno));
    struct stat info {};
    // lstat does not follow links, so a symbolic link in the folder's place is refused, wherever
    // it leads. Mode 0755 fails (0755 & 0077 is 0055), 0700 passes.
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 0077) != 0)
        return Status::Failure("la cartella " + path + " non è privata di questo utente");
    return {};
}

// Signal 0 only asks whether the process exists; EPERM means it does, under another user. Ids of 0
// and below are ruled out because kill() takes them as groups of processes.
bool Alive(pid_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

std::string StatusPath(const std::string& folder, const std::string& name) {
    return folder + "/" + name + kSuffix;
}

}  // namespace

bool IsRecorderName(const std::string& name) {
    return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

Result<std::string> RecorderStatusFolder() {
    std::string parent;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && *runtime == '/') {
        parent = runtime;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
        parent = std::string(home) + "/.cache";
        // The result may be ignored: an existing folder is fine, and if it is missing and cannot
        // be made, making the one below fails and is reported.
        mkdir(parent.c_str(), 0700);
        parent += "/virelo";
        if (Status own = OwnPrivateFolder(parent); !own)
            return own;
    } else {
        return Status::Failure(
            "né XDG_RUNTIME_DIR né HOME dicono dove tenere lo stato dei "
            "registratori");
    }
    const std::string folder = parent + "/virelo-recorders";
    if (Status own = OwnPrivateFolder(folder); !own)
        return own;
    return folder;
}

std::string RecorderStatusText(const RecorderStatus& status) {
    std::ostringstream text;
    text << "name=" << Escaped(status.name) << "\npid=" << status.pid
         << "\nsource=" << Escaped(status.source) << "\nrate=" << Escaped(status.rate)
         << "\nfile=" << Escaped(status.file) << "\nsince=" << Escaped(status.since)
         << "\nsamples=" << status.samples << "\ngaps=" << status.gaps << "\n";
    return text.str();
}

std::optional<RecorderStatus> ParseRecorderStatus(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The first = splits the line, so a value may hold more: file=/a=b gives the key file and
        // the value /a=b.
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = Unescaped(line.substr(equals + 1));
    }
    RecorderStatus status;
    try {
        status.name = values.at("name");
        status.pid = static_cast<pid_t>(std::stol(values.at("pid")));
        // These four may be missing and are then empty; a missing name, pid, samples or gaps, or a
        // number that does not parse, throws and gives nothing.
        status.source = values["source"];
        status.rate = values["rate"];
        status.file = values["file"];
        status.since = values["since"];
        status.samples = std::stoll(values.at("samples"));
        status.gaps = std::stoll(values.at("gaps"));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return status;
}

Status PublishRecorderStatus(const RecorderStatus& status) {
    Result<std::string> folder = RecorderStatusFolder();
    if (!folder)
        return folder.status();
    const std::string path = StatusPath(folder.value(), status.name);
    // The id after the suffix keeps two processes apart and hides the unfinished file from
    // RunningRecorders(), which takes only names ending in the suffix.
    const std::string temporary = path + "." + std::to_string(getpid());
    {
        const int fd =
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return Status::Failure("lo stato del registratore non si scrive: " +
                                   std::string(std::strerror(errno)));
        const std::string text = RecorderStatusText(status);
        const bool written =
            write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (!written) {
            unlink(temporary.c_str());
            return Status::Failure("lo stato del registratore non si scrive");
        }
    }
    // Within one folder the rename swaps the file in one step: a reader opens the old text or the
    // new, not half of it.
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return Status::Failure("lo stato del registratore non si scrive: " +
                               std::string(std::strerror(errno)));
    }
    return {};
}

void WithdrawRecorderStatus(const std::string& name) {
    Result<std::string> folder = RecorderStatusFolder();
    if (!folder)
        return;
    const std::string path = StatusPath(folder.value(), name);
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    if (std::optional<RecorderStatus> status = ParseRecorderStatus(text.str());
        status && status->pid == getpid())
        unlink(path.c_str());
}

std::vector<RecorderStatus> RunningRecorders() {
    std::vector<RecorderStatus> running;
    Result<std::string> folder = RecorderStatusFolder();
    if (!folder)
        return running;
    DIR* dir = opendir(folder.value().c_str());
    if (dir == nullptr)
        return running;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string suffix = kSuffix;
        // The length test comes first: it skips a file named by the suffix alone and keeps the
        // unsigned subtraction from wrapping.
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::ifstream file(folder.value() + "/" + name);
        std::stringstream text;
        text << file.rdbuf();
        if (std::optional<RecorderStatus> status = ParseRecorderStatus(text.str());
            status && Alive(status->pid))
            running.push_back(*status);
    }
    closedir(dir);
    std::sort(running.begin(), running.end(),
              [](const RecorderStatus& a, const RecorderStatus& b) { return a.name < b.name; });
    return running;
}

}  // namespace virelo
