#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace virelo {

// Memory for a large working buffer, in the processor's large pages where
// the system gives them: each small page costs a fault when first touched,
// and on a virtual machine a few hundred faults take milliseconds, more than
// reading a megabyte. Plain memory where large pages are not to be had.
class LargePageMemory {
  public:
    explicit LargePageMemory(size_t bytes);
    ~LargePageMemory();
    LargePageMemory(const LargePageMemory&) = delete;
    LargePageMemory& operator=(const LargePageMemory&) = delete;

    void* data() const { return data_; }

  private:
    void* mapping_ = nullptr;  // what was mapped, when it was
    size_t mappedBytes_ = 0;
    void* data_ = nullptr;
};

// count objects of T, default-constructed in large pages.
template <typename T>
class LargePageArray {
  public:
    explicit LargePageArray(size_t count)
        : memory_(count * sizeof(T)), items_(static_cast<T*>(memory_.data()), count) {
        std::uninitialized_default_construct(items_.begin(), items_.end());
    }
    ~LargePageArray() { std::destroy(items_.begin(), items_.end()); }
    LargePageArray(const LargePageArray&) = delete;
    LargePageArray& operator=(const LargePageArray&) = delete;

    T* data() const { return items_.data(); }
    size_t size() const { return items_.size(); }

  private:
    LargePageMemory memory_;
    std::span<T> items_;
};

}  // namespace virelo
