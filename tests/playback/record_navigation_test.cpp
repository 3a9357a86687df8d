/*
 * Checks that a jump moves the record counter by four either way, and gives no target when that
 * would leave the recording.
 */
#include <gtest/gtest.h>

#include "playback/record_navigation.h"

namespace virelo {
namespace {

TEST(RecordNavigation, JumpsOfFourRecordsAndWhereTheyDoNothing) {
    struct Case {
        const char* what;
        int64_t counter, count;
        std::optional<int64_t> back, forward;
    };
    // From 7 of 11 forward reaches 11, the last allowed; from 8 it would be 12. From 4 back would
    // be 0.
    const Case cases[] = {
        {"near the end", 8, 11, 4, std::nullopt},
        {"room both ways", 7, 11, 3, 11},
        {"after a live session", 1, 0, std::nullopt, std::nullopt},
        {"at record 4", 4, 11, std::nullopt, 8},
        {"at record 5: back to the header", 5, 11, 1, 9},
        {"at record 9", 9, 11, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JumpBackTarget(c.counter), c.back) << c.what;
        EXPECT_EQ(JumpForwardTarget(c.counter, c.count), c.forward) << c.what;
    }
}

}  // namespace
}  // namespace virelo
