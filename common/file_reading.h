#pragma once

#include <string>

#include "common/status.h"
#include "common/unique_fd.h"

namespace virelo {

// Opens an existing regular file for reading, for every reader of the
// program (recordings, exports, the WAV analyser). A directory, a named
// pipe, a socket or a device is refused at once (EISDIR, ESPIPE, ENODEV as
// the failure's system error) with a message that says what it is; opening
// one never waits.
Result<UniqueFd> OpenForReading(const std::string& path);

// The reason behind a system error number, in Italian.
std::string SystemErrorText(int errorNumber);

// "Impossibile aprire il file PATH: reason", with the error number.
Status OpenFailure(const std::string& path, int errorNumber);

}  // namespace virelo
