#include "common/large_page_memory.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace virelo {
namespace {

constexpr size_t kLargePage = size_t{2} << 20;

}  // namespace

LargePageMemory::LargePageMemory(size_t bytes) {
    if (bytes > 0) {
        // Whole large pages, with room to start on one.
        const size_t wanted = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* mapping = mmap(nullptr, wanted + kLargePage, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != MAP_FAILED) {
            mapping_ = mapping;
            mappedBytes_ = wanted + kLargePage;
            const auto start = (reinterpret_cast<uintptr_t>(mapping) + kLargePage - 1) &
                               ~(uintptr_t{kLargePage} - 1);
            data_ = reinterpret_cast<void*>(start);
            // A hint: without large pages the memory is there all the same.
            (void)madvise(data_, wanted, MADV_HUGEPAGE);
            return;
        }
    }
    data_ = ::operator new(bytes > 0 ? bytes : 1);
}

LargePageMemory::~LargePageMemory() {
    if (mapping_)
        munmap(mapping_, mappedBytes_);
    else
        ::operator delete(data_);
}

}  // namespace virelo
