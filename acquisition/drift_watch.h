#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/sample_step.h"

namespace virelo {

// A channel drifting toward an end of the 0..255 range, where its signal
// is lost (electrodes drying, a slow potential running away over days).
struct DriftWarning {
    int channel = 1;
    bool towardTop = true;    // toward 255, else toward 0
    int64_t secondsLeft = 0;  // until the trend leaves the range (0: it has)
};

// One point of a channel's trend: a second's mean value at a time (s).
struct TrendPoint {
    double seconds = 0;
    double value = 0;
};

// The trend (a least-squares line through points) carried forward from the
// last point: when it leaves 0..255 within horizonSeconds, the warning for
// that channel. Nothing for fewer than two distinct times or a trend that
// stays inside.
std::optional<DriftWarning> JudgeDrift(int channel, const std::vector<TrendPoint>& points,
                                       int64_t horizonSeconds);

// The warning's text for the user.
std::string DriftWarningText(const DriftWarning& warning);

// Watches the four channels of a live session: each second's mean over the
// last ten minutes; once a minute, a channel whose trend leaves the range
// within the next hour is told, once, until its trend comes back inside.
class DriftWatch : public QObject, public StepSink {
    Q_OBJECT
  public:
    static constexpr int64_t kWindowSeconds = 600;
    static constexpr int64_t kHorizonSeconds = 3600;
    static constexpr int64_t kCheckEverySeconds = 60;

    Status takeStep(const SampleStep& step) override;

  signals:
    void driftSeen(const DriftWarning& warning);

  private:
    void closeSecond();
    void check();

    int64_t second_ = -1;  // the second being summed
    std::array<double, 4> sums_{};
    int64_t count_ = 0;
    std::array<std::deque<TrendPoint>, 4> trends_;
    int64_t lastCheck_ = 0;
    std::array<bool, 4> told_{};
};

}  // namespace virelo
