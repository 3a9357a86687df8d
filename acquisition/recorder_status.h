#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/status.h"

namespace virelo {

// What a running recorder tells the user's other programs about itself: a
// small file per recorder in the user's private runtime folder
// ($XDG_RUNTIME_DIR/virelo-recorders, else ~/.cache/virelo/recorders),
// rewritten whole (a new file renamed over the old) while it records and
// removed when it ends. A file whose process is gone (the recorder was
// killed) is stale and not listed.
struct RecorderStatus {
    std::string name;  // the recorder's name; "predefinito" for the default one
    pid_t pid = 0;
    std::string source;  // what its server reads: sim, serial:..., replay:...
    std::string rate;    // samples a second
    std::string file;    // the recording being written
    std::string since;   // when the recording began, "yyyy-mm-dd hh:mm:ss"
    int64_t samples = 0;
    int64_t gaps = 0;  // samples missing so far
};

inline constexpr const char* kDefaultRecorderName = "predefinito";

// A recorder's name: 1 to 32 letters, digits, "-" or "_".
bool IsRecorderName(const std::string& name);

// The folder the statuses are kept in, made (mode 0700) when missing.
Result<std::string> RecorderStatusFolder();

// Publishes status (replacing the recorder's earlier one).
Status PublishRecorderStatus(const RecorderStatus& status);
// Removes the recorder's status, when it is this process's.
void WithdrawRecorderStatus(const std::string& name);
// The recorders running now, by name.
std::vector<RecorderStatus> RunningRecorders();

// The file's text and back (values on one line each, "\" escapes).
std::string RecorderStatusText(const RecorderStatus& status);
std::optional<RecorderStatus> ParseRecorderStatus(const std::string& text);

}  // namespace virelo
