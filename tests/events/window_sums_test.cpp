// The window searches against plain loops over the same running sums, at
// every start and end around the four-at-a-time steps, both ways.

#include <gtest/gtest.h>

#include <vector>

#include "events/window_sums.h"

namespace virelo {
namespace {

// Running sums of a noisy ramp, its windows three values wide.
struct Windows {
    // Starts with 0, so running[k] is the sum of the first k values and 40 values give 41 entries.
    std::vector<int64_t> running{0};
    int64_t count = 0;
    Windows() {
        // Value 17 gets 40 extra, which lifts the three windows that contain it, 15 to 17.
        for (int i = 0; i < 40; ++i)
            running.push_back(running.back() + 100 + (i * 37 + i * i) % 23 + (i == 17 ? 40 : 0));
        // The last window must still find its end: 41 - 3 = 38 windows, and window 37 ends at
        // running[40], the last entry.
        count = static_cast<int64_t>(running.size()) - 3;
    }
    // Both pointers look into running and hold only as long as this object lives and the vector
    // does not grow.
    const int64_t* ends() const { return running.data() + 3; }
    const int64_t* starts() const { return running.data(); }
    // The sum of values i, i + 1 and i + 2. i must lie in 0 to count - 1.
    int64_t sum(int64_t i) const { return ends()[i] - starts()[i]; }
};

TEST(WindowSums, FirstHighestAgreesWithAPlainLoop) {
    const Windows w;
    for (int64_t first = 0; first < w.count; ++first) {
        for (int64_t last = first; last < w.count; ++last) {
            int64_t expected = first;
            int64_t lowest = first;
            for (int64_t i = first; i <= last; ++i) {
                // A strict comparison keeps the earlier of two equal sums, so the search has to
                // return the first one too.
                if (w.sum(i) > w.sum(expected))
                    expected = i;
                if (w.sum(i) < w.sum(lowest))
                    lowest = i;
            }
            EXPECT_EQ(FirstHighestWindow(w.ends(), w.starts(), first, last), expected)
                << first << ".." << last;
            // Starts and ends swapped: the lowest sum.
            EXPECT_EQ(FirstHighestWindow(w.starts(), w.ends(), first, last), lowest)
                << first << ".." << last;
        }
    }
}

TEST(WindowSums, FirstBelowAgreesWithAPlainLoopBothWays) {
    const Windows w;
    // A sum that really occurs: with it as limit, window 20 itself is not below, with middle + 1
    // it is.
    const int64_t middle = w.sum(20);
    for (int64_t limit :
         {int64_t{0}, middle, middle + 1, middle + 30, int64_t{1} << 40, -(int64_t{1} << 40)}) {
        for (int64_t from = 0; from < w.count; ++from) {
            for (int step : {1, -1}) {
                // The end is exclusive and is also the answer when no window is below the limit:
                // 38 going up, -1 going down. The limits 0 and -(1 << 40) always lead there, as
                // each sum is at least 300.
                const int64_t end = step > 0 ? w.count : -1;
                int64_t expected = end;
                for (int64_t i = from; i != end; i += step) {
                    if (w.sum(i) < limit) {
                        expected = i;
                        break;
                    }
                }
                EXPECT_EQ(FirstWindowBelow(w.ends(), w.starts(), from, end, step, limit), expected)
                    << limit << " from " << from << " step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace virelo
