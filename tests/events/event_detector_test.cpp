// The detector against events of known shape over noise: found, timed and
// measured; none across a gap, one for a double crossing, none on a flat
// trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "events/event_truth.h"
#include "events/recording_event_scan.h"
#include "recording/recording_record.h"
#include "tests/events/event_fixture.h"
#include "tests/support/temp_folder.h"

namespace virelo::testing {
namespace {

constexpr double kVoltRange = 6;

vx310::SimulatedEvent FastEvent(int channel, double onset, double amplitude) {
    vx310::SimulatedEvent event;
    event.channel = channel;
    event.onsetSeconds = onset;
    event.amplitude = amplitude;
    event.riseSeconds = 0.3;
    event.decaySeconds = 0.5;
    return event;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<DetectedEvent> Detect(const std::string& path, const DetectorSettings& settings = {},
                                  const std::vector<RecordingGap>& gaps = {}) {
    auto detected = DetectEvents(path, gaps, settings);
    EXPECT_TRUE(detected.ok()) << detected.message();
    return detected.ok() ? detected.value() : std::vector<DetectedEvent>{};
}

// 200 events, 50 on each channel, three in five fast, 8 to 40 sample units
// high over noise of 1.5 (5 to 27 times the noise), up and down.
TEST(EventDetector, FindsKnownEventsOfBothKindsAndMeasuresThem) {
    TempFolder folder;
    const EventRecordingPlan plan = KnownEventsPlan(11, 50);
    const std::string path = folder / "eventi.txt";
    WriteEventRecording(path, plan);

    const auto detected = Detect(path);
    const TruthComparison comparison = CompareWithTruth(detected, plan.events, kVoltRange);
    EXPECT_GE(comparison.precision(), 0.95);
    EXPECT_GE(comparison.recall(), 0.95);

    std::vector<double> riseErrors, widthErrors;
    int fast = 0, slow = 0, fastOnsetNear = 0, slowOnsetNear = 0, amplitudeNear = 0;
    for (const auto& match : comparison.matches) {
        const auto& known = plan.events[match.known];
        const DetectedEvent& found = detected[match.detected];
        SCOPED_TRACE("channel " + std::to_string(known.channel) + " onset " +
                     std::to_string(known.onsetSeconds));
        EXPECT_EQ(found.kind == EventKind::Fast, known.fast);
        const double onsetSamples = std::abs(match.onsetError) * plan.rate;
        if (known.fast) {
            ++fast;
            fastOnsetNear += onsetSamples <= 2;
            EXPECT_LE(onsetSamples, 10);
        } else {
            ++slow;
            slowOnsetNear += std::abs(match.onsetError) <= 0.02 * known.riseSeconds;
            EXPECT_LE(std::abs(match.onsetError), 0.15 * known.riseSeconds);
        }
        amplitudeNear += std::abs(match.amplitudeError) <= 0.05;
        EXPECT_LE(std::abs(match.amplitudeError), 0.10);
        // A rounded top: where on it the peak lies is a matter of the noise.
        EXPECT_NEAR(found.peakSeconds, known.peakSeconds(), 0.25 * known.halfWidth() + 0.05);
        riseErrors.push_back(std::abs(found.riseSeconds / known.riseTenToNinety() - 1));
        widthErrors.push_back(std::abs(found.halfWidthSeconds / known.halfWidth() - 1));
    }
    // A rise and a width are read where the noisy trace crosses a level:
    // right in the middle, within a third at worst.
    EXPECT_LE(Median(riseErrors), 0.10);
    EXPECT_LE(Median(widthErrors), 0.05);
    EXPECT_LE(*std::max_element(riseErrors.begin(), riseErrors.end()), 1.0);
    EXPECT_LE(*std::max_element(widthErrors.begin(), widthErrors.end()), 0.35);
    // The fit's own noise at these heights leaves a few onsets further off.
    EXPECT_GE(fastOnsetNear, 0.85 * fast);
    EXPECT_GE(slowOnsetNear, 0.85 * slow);
    EXPECT_GE(amplitudeNear, 0.95 * static_cast<int>(comparison.matches.size()));
    EXPECT_LE(comparison.medianOnsetError() * plan.rate, 2);
    EXPECT_LE(comparison.medianAmplitudeError(), 0.02);
}

TEST(EventDetector, NeverReportsAnEventAcrossAGapAndTimesTheOthersAtTheirTicks) {
    TempFolder folder;
    EventRecordingPlan plan;
    plan.seconds = 300;
    plan.events = {FastEvent(1, 60, 20), FastEvent(1, 120, 20), FastEvent(1, 200, 20)};
    const std::string path = folder / "lacuna.txt";
    WriteEventRecording(path, plan);
    // 500 ticks missing before the sample 0.1 s into the second event's rise.
    const int64_t gapSample = 120 * 100 + 10;
    const RecordingGap gap{gapSample / kBlockLength + 1,
                           static_cast<int>(gapSample % kBlockLength) + 1, 500, "", ""};

    const auto detected = Detect(path, {}, {gap});
    ASSERT_EQ(detected.size(), 2u);
    EXPECT_NEAR(detected[0].onsetSeconds, 60, 0.03);
    // The third event's samples lie 500 ticks (5 s) later than their index.
    EXPECT_NEAR(detected[1].onsetSeconds, 205, 0.03);
    EXPECT_NEAR(detected[1].onsetTick - std::llround(200 * plan.rate), 500, 3);
    EXPECT_EQ(detected[1].onsetRecord, (200 * 100) / kBlockLength + 2);
}

TEST(EventDetector, TheRefractoryTimeMergesADoubleCrossing) {
    TempFolder folder;
    EventRecordingPlan plan;
    plan.seconds = 200;
    // The first has died away 1.8 s after its onset; the second begins 0.4 s
    // later.
    plan.events = {FastEvent(2, 100, 20), FastEvent(2, 102.2, 20)};
    const std::string path = folder / "doppio.txt";
    WriteEventRecording(path, plan);
    const struct {
        double refractory;
        size_t events;
    } cases[] = {{2.0, 1}, {0.1, 2}};
    for (const auto& c : cases) {
        DetectorSettings settings;
        settings.refractorySeconds = c.refractory;
        const auto detected = Detect(path, settings);
        ASSERT_EQ(detected.size(), c.events) << "refractory " << c.refractory;
        EXPECT_NEAR(detected[0].onsetSeconds, 100, 0.03);
        if (c.events == 1) {
            EXPECT_GT(detected[0].halfWidthSeconds, 2.0);  // spans both
        }
    }
}

TEST(EventDetector, AQuietRecordingGivesNone) {
    TempFolder folder;
    const struct {
        const char* name;
        double noise;
    } cases[] = {{"piatta.txt", 0.0}, {"rumore.txt", 1.5}, {"forte.txt", 6.0}};
    for (const auto& c : cases) {
        EventRecordingPlan plan;
        plan.seconds = 900;
        plan.noiseSigma = c.noise;
        WriteEventRecording(folder / c.name, plan);
        EXPECT_TRUE(Detect(folder / c.name).empty()) << c.name;
    }
}

TEST(EventDetector, AThresholdInVoltsAndOneChannelAreTheUsers) {
    TempFolder folder;
    EventRecordingPlan plan;
    plan.seconds = 300;
    // 10 and 40 units: 0.23 V and 0.94 V.
    plan.events = {FastEvent(1, 60, 10), FastEvent(1, 150, 40), FastEvent(3, 100, 40)};
    const std::string path = folder / "soglia.txt";
    WriteEventRecording(path, plan);
    DetectorSettings settings;
    settings.thresholdVolts = 0.5;
    auto detected = DetectEvents(path, {}, settings, {1});
    ASSERT_TRUE(detected.ok());
    ASSERT_EQ(detected.value().size(), 1u);
    EXPECT_EQ(detected.value()[0].channel, 1);
    EXPECT_NEAR(detected.value()[0].amplitudeVolts, 40 * kVoltRange / 256, 0.05);

    EXPECT_FALSE(DetectEvents(path, {}, settings, {5}).ok());
    settings.baselineSeconds = -1;
    EXPECT_FALSE(DetectEvents(path, {}, settings).ok());
}

// The channels are examined side by side on two threads: each channel's
// events are those it gives alone, and a run stopped part way ends at once.
TEST(EventDetector, EachChannelGivesItsOwnEventsWhateverRunsBesideIt) {
    TempFolder folder;
    const EventRecordingPlan plan = KnownEventsPlan(3, 12);
    const std::string path = folder / "canali.txt";
    WriteEventRecording(path, plan);
    const RecordingGap gap{40, 100, 3000, "", ""};
    const auto all = Detect(path, {}, {gap});
    ASSERT_GT(all.size(), 20u);
    for (const std::vector<int>& channels :
         std::vector<std::vector<int>>{{1}, {2}, {3}, {4}, {2, 4}}) {
        auto alone = DetectEvents(path, {gap}, DetectorSettings{}, channels);
        ASSERT_TRUE(alone.ok());
        std::vector<DetectedEvent> expected;
        for (const DetectedEvent& event : all) {
            if (std::find(channels.begin(), channels.end(), event.channel) != channels.end())
                expected.push_back(event);
        }
        ASSERT_EQ(alone.value().size(), expected.size()) << channels[0];
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(alone.value()[i].channel, expected[i].channel);
            EXPECT_EQ(alone.value()[i].onsetTick, expected[i].onsetTick);
            EXPECT_EQ(alone.value()[i].peakTick, expected[i].peakTick);
            EXPECT_EQ(alone.value()[i].amplitudeVolts, expected[i].amplitudeVolts);
        }
    }

    RecordingEventScan scan;
    ASSERT_TRUE(scan.open(path, {gap}, DetectorSettings{}).ok());
    ASSERT_TRUE(scan.step(64).ok());
    EXPECT_FALSE(scan.done());
    EXPECT_GT(scan.progress(), 0.0);
    EXPECT_LT(scan.progress(), 1.0);
    EXPECT_TRUE(scan.events().empty());
}

}  // namespace
}  // namespace virelo::testing
