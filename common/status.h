#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace virelo {

// The outcome of an operation that can fail: success, or a failure with a
// message in the program's voice (Italian, ready to show) and the system's
// error number when a system call failed. Every layer reports its failures
// this way; [[nodiscard]] so that none goes unnoticed on the way up.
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
    explicit operator bool() const { return ok(); }
    // Empty when ok().
    const std::string& message() const { return message_; }
    // errno of the failed system call; 0 for failures of another kind.
    int systemError() const { return systemError_; }

  private:
    bool failed_ = false;
    std::string message_;
    int systemError_ = 0;
};

// The outcome of an operation that gives a value: the value, or the failure.
template <typename T>
class [[nodiscard]] Result {
  public:
    using value_type = T;

    Result(T value) : value_(std::move(value)) {}
    Result(Status failure) : status_(std::move(failure)) { assert(!status_.ok()); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return status_.message(); }
    const Status& status() const { return status_; }

    // Only when ok().
    const T& value() const { return *value_; }
    T& value() { return *value_; }

  private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace virelo
