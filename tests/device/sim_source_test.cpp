// The simulated plant signals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "device/server/sim_source.h"

namespace virelo::testing {
namespace {

using vx310::ChannelValues;
using vx310::SimSource;

// Samples per second: i / kRate turns a sample index into the time in seconds that next takes.
constexpr double kRate = 100.0;

TEST(SimSource, TheSameSeedGivesTheSameSignals) {
    SimSource a(11), b(11), c(12);
    bool differs = false;
    for (int i = 0; i < 2000; ++i) {
        ChannelValues va = *a.next(i / kRate);
        EXPECT_EQ(va, b.next(i / kRate));
        // The |= does not short-circuit, so c is advanced at every step and stays at the same time
        // as a and b.
        differs |= va != c.next(i / kRate);
    }
    EXPECT_TRUE(differs);
}

TEST(SimSource, RipplesStayNearTheCentreWithExcursionsOfOneToFourCells) {
    for (uint64_t seed : {1u, 2u, 3u}) {
        SimSource source(seed);
        int nearCentre = 0, samples = 0, farthest = 0;
        for (int i = 0; i < 10 * 60 * 100; ++i) {  // ten minutes at 100 per second
            ChannelValues v = *source.next(i / kRate);
            // Indexes 0 and 2 are the ripples; the tides at 1 and 3 are tested below.
            for (int channel : {0, 2}) {
                int away = std::abs(v[static_cast<size_t>(channel)] - 128);
                farthest = std::max(farthest, away);
                nearCentre += away <= 8;
                ++samples;
            }
        }
        // 60000 steps on two channels make 120000 samples, of which more than 96000 must lie
        // within 8 of 128.
        EXPECT_GT(nearCentre, samples * 8 / 10) << "seed " << seed;
        EXPECT_GE(farthest, static_cast<int>(SimSource::kCellInSamples)) << "seed " << seed;
        // At most 127 away from 128 keeps the values within 1..255.
        EXPECT_LE(farthest, 127) << "seed " << seed;
    }
}

TEST(SimSource, TidesDriftSlowly) {
    SimSource source(4);
    ChannelValues previous = *source.next(0);
    int lowest = 255, highest = 0;
    for (int i = 1; i < 10 * 60 * 100; ++i) {
        ChannelValues v = *source.next(i / kRate);
        for (size_t channel : {1u, 3u}) {
            // previous is replaced at every step, so the limit is one unit per hundredth of a
            // second and not over the whole run.
            EXPECT_LE(std::abs(v[channel] - previous[channel]), 1);
            EXPECT_GE(v[channel], 0);
            EXPECT_LE(v[channel], 255);
        }
        // Only index 1 is measured for its range. Small steps alone would also pass for a flat
        // line, so it must cover more than 30 units.
        lowest = std::min(lowest, v[1]);
        highest = std::max(highest, v[1]);
        previous = v;
    }
    EXPECT_GT(highest - lowest, 30) << "the tide should move over minutes";
}

}  // namespace
}  // namespace virelo::testing
