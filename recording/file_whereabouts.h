#pragma once

#include <optional>
#include <string>

namespace virelo {

// Whether the file open as fd is still the one that path leads to: nothing
// when it is. When someone deleted, moved or replaced it while it was being
// written, the message that tells the user what became of its data: lost
// with the deleted file, or where the moved file now is.
std::optional<std::string> MovedAwayText(int fd, const std::string& path);

}  // namespace virelo
