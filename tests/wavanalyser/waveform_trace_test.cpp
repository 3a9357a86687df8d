// What the waveform pictures draw: a line through the frames when they are
// few, the smallest-to-largest span of every pixel column when they are many.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/wavanalyser/wav_bytes.h"
#include "wavanalyser/waveform_trace.h"

namespace virelo::testing {
namespace {

constexpr double kWidth = 10040;

TEST(SampleY, EachFormatHasItsScaleAndCentre) {
    struct Case {
        SampleLayout layout;
        int value;
        double mid;
        int y;
    };
    // Around a centre mid, 8-bit mono gives mid + 1920 - 15 * value and 8-bit stereo mid + 896 - 7
    // * value, so 128 sits on the centre. 16-bit samples are centred on 0, and one unit of y is 17
    // sample steps in mono and 35 in stereo: 8 / 17 rounds to 0, while -32768 / 17 is -1927.53 and
    // lands on 1240 + 1928 = 3168.
    const Case cases[] = {
        {SampleLayout::Mono8, 128, 1240, 1240},     {SampleLayout::Mono8, 0, 1240, 3160},
        {SampleLayout::Mono8, 255, 1240, -665},     {SampleLayout::Mono8, 128, 1239.5, 1239},
        {SampleLayout::Stereo8, 128, 620, 620},     {SampleLayout::Stereo8, 255, 620, -269},
        {SampleLayout::Mono16, 0, 1240, 1240},      {SampleLayout::Mono16, 17, 1240, 1239},
        {SampleLayout::Mono16, -32768, 1240, 3168}, {SampleLayout::Mono16, 8, 1240, 1240},
        {SampleLayout::Stereo16, 35, 620, 619},     {SampleLayout::Stereo16, 32767, 620, -316},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampleY(c.layout, c.value, c.mid), c.y) << c.value;
}

TEST(WaveformTrace, EightThousandFramesAreAPointEach) {
    const auto bytes = SampleBytes(8000, 1, 8, Sine(440, 8000, 100, 8));
    WaveformTracer tracer(SampleLayout::Mono8, 8000, kWidth, 669, 1240);
    tracer.add(bytes.data(), 8000);
    WaveformTrace trace = tracer.finish();
    ASSERT_FALSE(trace.columns);
    ASSERT_EQ(trace.channels[0].size(), 8000u) << "7999 segments after the first point";
    EXPECT_TRUE(trace.channels[1].empty());
    // Frames lie 10040 / 8000 = 1.255 apart and x is rounded down: frame 4 at 5.02 becomes 5,
    // frame 5 at 6.275 becomes 6, and frame 7999 at 10038.745 becomes 10038.
    for (size_t i : {size_t{0}, size_t{1}, size_t{4}, size_t{5}, size_t{7999}}) {
        const TracePoint& p = trace.channels[0][i];
        EXPECT_EQ(p.x, std::floor(kWidth / 8000 * static_cast<double>(i))) << i;
        EXPECT_EQ(p.yTop, 3160 - 15 * bytes[i]) << i;
        EXPECT_EQ(p.yTop, p.yBottom);
    }
    EXPECT_EQ(trace.channels[0][1].x, 1);
    EXPECT_EQ(trace.channels[0][7999].x, 10038);
}

// The brute-force answer: the column of every frame, and each column's span
// reaching back to the last value of the column before.
std::vector<std::pair<int, int>> ExpectedSpans(const std::vector<int16_t>& values, int pixels) {
    const int64_t n = static_cast<int64_t>(values.size());
    // The inverted limits let the first value of a column set both ends. A column that no frame
    // falls in would keep them, so the input needs enough frames to reach each column.
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(pixels), {INT32_MAX, INT32_MIN});
    std::vector<bool> used(static_cast<size_t>(pixels), false);
    int previousColumn = -1;
    int lastValue = 0;
    for (int64_t i = 0; i < n; ++i) {
        // Rounds to the nearest column. The last frame stays in range: frame 999999 of 1000000
        // with 669 pixels gives 667.9993, which rounds to 668, the last index.
        const int column = static_cast<int>(
            std::floor(static_cast<double>(i) * (pixels - 1) / static_cast<double>(n) + 0.5));
        auto& span = spans[static_cast<size_t>(column)];
        // Taking in the last value of the column before makes neighbouring spans meet, so the
        // trace has no vertical gaps. The first column has nothing to reach back to.
        if (column != previousColumn && previousColumn >= 0) {
            span.first = std::min(span.first, lastValue);
            span.second = std::max(span.second, lastValue);
        }
        span.first = std::min<int>(span.first, values[static_cast<size_t>(i)]);
        span.second = std::max<int>(span.second, values[static_cast<size_t>(i)]);
        used[static_cast<size_t>(column)] = true;
        previousColumn = column;
        lastValue = values[static_cast<size_t>(i)];
    }
    return spans;
}

TEST(WaveformTrace, ManyFramesShowEveryPeakOfEveryColumn) {
    constexpr int64_t kFrames = 1000000;
    constexpr int kPixels = 669;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> quiet(-300, 300);
    std::vector<int16_t> values(kFrames);
    for (auto& v : values)
        v = static_cast<int16_t>(quiet(random));
    values[123457] = 32767;  // one-sample peaks that a pick per twip would miss
    values[654321] = -32768;
    std::vector<uint8_t> bytes(values.size() * 2);
    std::memcpy(bytes.data(), values.data(), bytes.size());

    WaveformTracer tracer(SampleLayout::Mono16, kFrames, kWidth, kPixels, 1240);
    // Uneven blocks: the result must not depend on where the reads split.
    int64_t done = 0;
    // The position is counted in frames, so byte offsets are twice as large. The blocks end before
    // frames 1, 1000, 5096 and 70633, each inside a column, so the tracer has to carry an
    // unfinished column from one add() to the next.
    for (int64_t block : {1, 999, 4096, 65537}) {
        tracer.add(bytes.data() + done * 2, block);
        done += block;
    }
    tracer.add(bytes.data() + done * 2, kFrames - done);
    WaveformTrace trace = tracer.finish();

    ASSERT_TRUE(trace.columns);
    EXPECT_EQ(trace.framesSeen, kFrames);
    ASSERT_EQ(trace.channels[0].size(), static_cast<size_t>(kPixels));
    const auto spans = ExpectedSpans(values, kPixels);
    for (int p = 0; p < kPixels; ++p) {
        const TracePoint& point = trace.channels[0][static_cast<size_t>(p)];
        ASSERT_DOUBLE_EQ(point.x, p * kWidth / (kPixels - 1)) << p;
        // y grows downwards, so the largest value of the span is its top and the smallest its
        // bottom.
        ASSERT_EQ(point.yTop,
                  SampleY(SampleLayout::Mono16, spans[static_cast<size_t>(p)].second, 1240))
            << p;
        ASSERT_EQ(point.yBottom,
                  SampleY(SampleLayout::Mono16, spans[static_cast<size_t>(p)].first, 1240))
            << p;
    }
    // Frame 123457 falls at 82.47, column 82, and frame 654321 at 437.09, column 437. The noise of
    // 300 moves y by no more than 18 units, so the peaks of 1927 and 1928 stand out clearly.
    const int peakColumn = static_cast<int>(std::lround(123457.0 * (kPixels - 1) / kFrames));
    EXPECT_EQ(trace.channels[0][static_cast<size_t>(peakColumn)].yTop, 1240 - 1927);
    const int dipColumn = static_cast<int>(std::lround(654321.0 * (kPixels - 1) / kFrames));
    EXPECT_EQ(trace.channels[0][static_cast<size_t>(dipColumn)].yBottom, 1240 + 1928);
}

TEST(WaveformTrace, StereoChannelsAreTracedApart) {
    constexpr int64_t kFrames = 50000;
    // Left: silent with one peak; right: a full-scale square.
    const auto bytes = SampleBytes(kFrames, 2, 8, [](int64_t f, int c) {
        // Frame 25037 falls at 334.494 and frame 25038 at 334.508, so the peak closes column 334
        // and column 335 reaches back to it.
        if (c == 0)
            return f == 25037 ? 255 : 128;  // the last frame of its column
        // The square repeats every 20 frames and a full column holds about 75, the two end columns
        // about half that, so each column contains both 0 and 255.
        return (f / 10) % 2 == 0 ? 0 : 255;
    });
    WaveformTracer tracer(SampleLayout::Stereo8, kFrames, kWidth, 669, 620);
    tracer.add(bytes.data(), kFrames);
    WaveformTrace trace = tracer.finish();
    ASSERT_EQ(trace.channels[0].size(), 669u);
    ASSERT_EQ(trace.channels[1].size(), 669u);
    int leftPeaks = 0;
    for (const TracePoint& p : trace.channels[0]) {
        if (p.yTop != 620)
            ++leftPeaks;
        EXPECT_EQ(p.yBottom, 620);
    }
    EXPECT_EQ(leftPeaks, 2) << "the peak's column, and the next one reaching back to it";
    for (const TracePoint& p : trace.channels[1]) {
        EXPECT_EQ(p.yTop, 620 + 896 - 7 * 255);
        EXPECT_EQ(p.yBottom, 620 + 896);
    }
}

TEST(WaveformTrace, FramesTheFileDoesNotHoldAreNotDrawn) {
    const auto bytes = SampleBytes(30, 1, 8, [](int64_t, int) { return 128; });
    WaveformTracer few(SampleLayout::Mono8, 100, kWidth, 669, 1240);
    few.add(bytes.data(), 30);
    EXPECT_EQ(few.finish().channels[0].size(), 30u);

    const auto many = SampleBytes(20000, 1, 8, [](int64_t, int) { return 128; });
    // Columns are spaced for the 40000 frames announced, not for those given: the last one given,
    // frame 19999, falls at 333.98, so columns 0 to 334 are filled, 335 in all.
    WaveformTracer columns(SampleLayout::Mono8, 40000, kWidth, 669, 1240);
    columns.add(many.data(), 20000);
    WaveformTrace trace = columns.finish();
    EXPECT_EQ(trace.framesSeen, 20000);
    EXPECT_EQ(trace.channels[0].size(), 335u) << "about half the columns";
}

}  // namespace
}  // namespace virelo::testing
