/*
 * Scores a detection against known events: CompareWithTruth pairs the two lists, the
 * TruthComparison methods reduce the pairs' signed errors to medians and a maximum, and
 * TruthReport prints them. The pairs hold indexes into both input lists, so they mean something
 * only next to those same lists in the same order. The statistics are worked out anew at each call
 * from the stored matches.
 */
#include "events/event_truth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace virelo {
namespace {

// Takes its own copy because nth_element reorders it. An empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(middle), values.end());
    double median = values[middle];
    // With an even count the other middle value is the largest of the lower half, which
    // nth_element has left before the middle. For {4, 1, 3, 2} values[2] is 3, the largest before
    // it is 2, and the median is 2.5.
    if (values.size() % 2 == 0) {
        median = (median +
                  *std::max_element(values.begin(), values.begin() + static_cast<long>(middle))) /
                 2;
    }
    return median;
}

}  // namespace

double TruthComparison::medianOnsetError() const {
    std::vector<double> errors;
    for (const Match& match : matches)
        errors.push_back(std::abs(match.onsetError));
    return Median(errors);
}

double TruthComparison::largestOnsetError() const {
    double largest = 0;
    for (const Match& match : matches)
        largest = std::max(largest, std::abs(match.onsetError));
    return largest;
}

double TruthComparison::medianAmplitudeError() const {
    std::vector<double> errors;
    for (const Match& match : matches)
        errors.push_back(std::abs(match.amplitudeError));
    return Median(errors);
}

TruthComparison CompareWithTruth(const std::vector<DetectedEvent>& detected,
                                 const std::vector<vx310::SimulatedEvent>& known,
                                 double voltRange) {
    TruthComparison comparison;
    comparison.known = known.size();
    comparison.detected = detected.size();
    // Marks the detections already paired. Known events choose in list order, so one taken by an
    // earlier known event is gone for a later one, even if it lies nearer to that.
    std::vector<bool> used(detected.size(), false);
    for (size_t k = 0; k < known.size(); ++k) {
        const vx310::SimulatedEvent& truth = known[k];
        // Both ends of the window count. A known onset at 10 s with a rise of 0.5 s accepts
        // detected onsets from 9.5 s up to its peak.
        const double from = truth.onsetSeconds - truth.riseSeconds;
        const double until = truth.peakSeconds();
        std::optional<size_t> best;
        for (size_t d = 0; d < detected.size(); ++d) {
            const DetectedEvent& event = detected[d];
            if (used[d] || event.channel != truth.channel ||
                (event.amplitudeVolts > 0) != (truth.amplitude > 0) || event.onsetSeconds < from ||
                event.onsetSeconds > until)
                continue;
            // The strict comparison keeps the earlier detection in the list when two lie equally
            // near.
            if (!best || std::abs(event.onsetSeconds - truth.onsetSeconds) <
                             std::abs(detected[*best].onsetSeconds - truth.onsetSeconds))
                best = d;
        }
        if (!best)
            continue;
        used[*best] = true;
        TruthComparison::Match match;
        match.known = k;
        match.detected = *best;
        match.onsetError = detected[*best].onsetSeconds - truth.onsetSeconds;
        // The known amplitude is in steps of 1/256 of the range: 64 steps of a 10 V range are 2.5
        // V. A detected 2.4 V then gives an error of 2.4 / 2.5 - 1 = -0.04.
        const double knownVolts = truth.amplitude * voltRange / 256.0;
        match.amplitudeError = detected[*best].amplitudeVolts / knownVolts - 1;
        comparison.matches.push_back(match);
    }
    return comparison;
}

std::string TruthReport(const TruthComparison& comparison, double samplesPerSecond) {
    char text[512];
    // Onset errors are kept in seconds and multiplied by the rate for the figure in samples: 0.05
    // s at 100 samples a second prints as 5.0. The amplitude error is a fraction, so it is
    // multiplied by 100 for the percent.
    std::snprintf(text, sizeof text,
                  "eventi noti: %zu\neventi rilevati: %zu\nconcordanti: %zu\n"
                  "precisione: %.3f\nrichiamo: %.3f\n"
                  "errore d'inizio mediano: %.3f s (%.1f campioni)\n"
                  "errore d'inizio massimo: %.3f s (%.1f campioni)\n"
                  "errore d'ampiezza mediano: %.1f %%\n",
                  comparison.known, comparison.detected, comparison.matches.size(),
                  comparison.precision(), comparison.recall(), comparison.medianOnsetError(),
                  comparison.medianOnsetError() * samplesPerSecond, comparison.largestOnsetError(),
                  comparison.largestOnsetError() * samplesPerSecond,
                  comparison.medianAmplitudeError() * 100);
    return text;
}

}  // namespace virelo
