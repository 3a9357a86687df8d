/*
 * Moves, gives up and closes an owned descriptor, with -1 marking an empty owner.
 */
#include "common/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace virelo {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int UniqueFd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

int UniqueFd::reset() {
    if (fd_ < 0)
        return 0;
    int result = ::close(fd_);
    // Forgotten even when the close failed, since the number may already belong to another file.
    fd_ = -1;
    return result == 0 ? 0 : errno;
}

}  // namespace virelo
