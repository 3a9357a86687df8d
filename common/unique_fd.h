#pragma once

namespace virelo {

// An open file descriptor, closed when the owner goes away. Every part of
// the program that holds a descriptor holds it through one of these.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    // Closes the descriptor; returns 0 or the errno of a failed close.
    int reset();

  private:
    int fd_ = -1;
};

}  // namespace virelo
