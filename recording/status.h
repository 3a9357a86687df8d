#pragma once

#include <string>
#include <utility>

namespace virelo {

// The outcome of a file operation: success, or a failure with a message in
// the program's voice (Italian, ready to show) and the system's error number
// when a system call failed. Marked [[nodiscard]] so that no failure goes
// unnoticed.
class [[nodiscard]] Status {
  public:
    Status() = default;

    static Status Failure(std::string message, int systemError = 0) {
        Status status;
        status.failed_ = true;
        status.message_ = std::move(message);
        status.systemError_ = systemError;
        return status;
    }

    bool ok() const { return !failed_; }
    const std::string& message() const { return message_; }
    // errno of the failed system call; 0 for failures of another kind.
    int systemError() const { return systemError_; }

  private:
    bool failed_ = false;
    std::string message_;
    int systemError_ = 0;
};

}  // namespace virelo
