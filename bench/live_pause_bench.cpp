// A recording at 1,000 samples a second whose display stays paused for ten
// minutes (the Pause button, a dialog left open): the frames lost (none may
// be) and the memory the waiting steps take. The ten minutes are simulated:
// the sampling thread's clock runs 40 times faster than the wall clock, the
// recorder is a program-side fake that answers at once, and the recording
// goes to a real file.

#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "acquisition/recording_run.h"
#include "bench/bench_report.h"
#include "traces/screen_pager.h"

using namespace virelo;

namespace {

constexpr int kRate = 1000;
constexpr int kPauseSeconds = 600;
constexpr int64_t kSpeedUp = 40;

// A recorder that delivers a fresh frame for every read.
class InstantDevice final : public DeviceLink {
  public:
    void startDevice() override {}
    void stopDevice() override {}
    void ledOn() override {}
    void ledOff() override {}
    void setGain(int, int) override {}
    ReadOutcome readData(SampleFrame& frame) override {
        const int value = static_cast<int>(++reads_ % 250) + 2;
        frame = {};
        for (int channel = 1; channel <= 4; ++channel)
            frame[static_cast<size_t>(ChannelPosition(channel))] = value;
        return {};
    }

  private:
    std::atomic<int64_t> reads_{0};
};

// The sampling thread's clock, kSpeedUp times the monotonic one.
class FastTimer final : public TickTimer {
  public:
    int64_t nowNs() override { return real_.nowNs() * kSpeedUp; }
    void sleepUntil(int64_t untilNs, const std::atomic<bool>& stopping) override {
        real_.sleepUntil(untilNs / kSpeedUp, stopping);
    }

  private:
    MonotonicTickTimer real_;
};

struct CountingDrawer : TraceDrawer {
    int64_t steps = 0;
    void startNewScreen() override {}
    void drawStep(const SampleFrame&, TraceCursor&) override { ++steps; }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    InstantDevice device;
    FastTimer timer;
    SteadyClock clock;
    RunState state;
    RecordingRun run(device, state, clock, &timer);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("virelo-pause-bench-" + std::to_string(getpid()) + ".txt"))
                                 .string();
    RecordingSettings settings;
    settings.samplesPerSecond = std::to_string(kRate);
    if (!run.startRecording(path, ReplacePolicy::KeepExisting, "bench", settings, clock.localNow())
             .ok()) {
        std::fprintf(stderr, "cannot record into %s\n", path.c_str());
        return 1;
    }
    run.beginRecording();
    CountingDrawer drawer;
    ScreenPager pager(&drawer);
    LiveSession& session = run.session();
    session.addSink(&pager);
    pager.begin(6);

    const double baseMb = static_cast<double>(bench::StatusKb("VmRSS")) / 1024;
    bench::ResetPeakRss();
    state.beginLive();
    if (!run.begin(kRate, 0).ok())
        return 1;
    state.setPaused(true);
    const int64_t ticks = int64_t{kRate} * kPauseSeconds;
    while (session.passes() < ticks)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double peakMb = static_cast<double>(bench::StatusKb("VmHWM")) / 1024 - baseMb;
    const int64_t drawnWhilePaused = drawer.steps;
    state.setPaused(false);
    QElapsedTimer catchUp;
    catchUp.start();
    while (session.displayBacklog() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double catchUpMs = static_cast<double>(catchUp.elapsed());
    state.requestStop();
    (void)run.stopRecording();
    const int64_t recorded = (std::filesystem::file_size(path) / 4104 - 1) * 512;
    std::filesystem::remove(path);
    std::filesystem::remove(path + ".coda");

    const int64_t lost = static_cast<int64_t>(session.framesLost()) +
                         (session.lastTick() - session.passes()) + session.displayStepsSkipped();
    std::printf("read %lld, recorded in whole records %lld, drawn while paused %lld, drawn %lld\n",
                static_cast<long long>(session.passes()), static_cast<long long>(recorded),
                static_cast<long long>(drawnWhilePaused), static_cast<long long>(drawer.steps));
    bench::Report("live1000_pause600s_lost", static_cast<double>(lost), "frames");
    bench::Report("live1000_pause600s_mb", peakMb, "MB");
    bench::Report("live1000_pause600s_catch_up_ms", catchUpMs, "ms");
    return 0;
}
