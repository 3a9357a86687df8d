// Large-page memory: every item constructed and usable, whole, whatever the
// size, and nothing for none.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "common/large_page_memory.h"

namespace virelo::testing {
namespace {

// Fills each item with 7 on construction, so that the test can tell constructed items from memory
// merely reserved, then rewrites them all and reads them back.
struct Filled {
    Filled() { bytes.fill(7); }
    std::array<uint8_t, 4104> bytes;
};

TEST(LargePageMemory, EveryItemIsConstructedAndUsableWhateverTheSize) {
    for (size_t count : {size_t{0}, size_t{1}, size_t{300}, size_t{1200}}) {
        LargePageArray<Filled> items(count);
        ASSERT_EQ(items.size(), count);
        size_t wrong = 0;
        for (size_t i = 0; i < count; ++i) {
            for (uint8_t byte : items.data()[i].bytes)
                wrong += byte != 7;
            items.data()[i].bytes.fill(static_cast<uint8_t>(i));
        }
        // Checked only after every item is written, so items that overlapped would show. The value
        // wraps at 256: item 256 holds 0.
        for (size_t i = 0; i < count; ++i)
            wrong += items.data()[i].bytes[4103] != static_cast<uint8_t>(i);
        EXPECT_EQ(wrong, 0u) << count;
    }
}

}  // namespace
}  // namespace virelo::testing
