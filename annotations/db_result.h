#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace virelo {

// The outcome of a database operation that returns nothing: done, or failed
// with a message for the user (Italian, naming the file).
class DbStatus {
  public:
    static DbStatus Ok() { return DbStatus(); }
    static DbStatus Failed(std::string message) { return DbStatus(std::move(message)); }

    bool ok() const { return !message_.has_value(); }
    explicit operator bool() const { return ok(); }
    // Empty when ok().
    const std::string& message() const { return ok() ? kNoMessage : *message_; }

  private:
    DbStatus() = default;
    explicit DbStatus(std::string message) : message_(std::move(message)) {}

    static inline const std::string kNoMessage;
    std::optional<std::string> message_;
};

// The outcome of a database operation that returns a value: the value, or
// the message of its failure.
template <typename T>
class DbResult {
  public:
    DbResult(T value) : value_(std::move(value)), status_(DbStatus::Ok()) {}
    DbResult(DbStatus failure) : status_(std::move(failure)) { assert(!status_.ok()); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return status_.message(); }
    const DbStatus& status() const { return status_; }

    // Only when ok().
    const T& value() const { return *value_; }
    T& value() { return *value_; }

  private:
    std::optional<T> value_;
    DbStatus status_;
};

}  // namespace virelo
