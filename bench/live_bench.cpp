// A headless live session against the real VX310E, recording to a file:
// how late each tick's read began, frames lost, and the program's CPU use,
// at 100 and at 1000 samples per second.

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "acquisition/library_device_link.h"
#include "acquisition/recording_run.h"
#include "bench/bench_report.h"

using namespace virelo;

namespace {

// Notes, for each step it is handed, how late the session's latest read began, turned from
// nanoseconds into milliseconds (250,000 ns is 0.25). The session pointer must be set before the
// first step arrives.
struct LatenessSink : StepSink {
    LiveSession* session = nullptr;
    std::vector<double> latenessMs;
    Status takeStep(const SampleStep&) override {
        latenessMs.push_back(static_cast<double>(session->lastLateNs()) / 1e6);
        return {};
    }
};

// RunSession() fills this by position, so the order of the fields must match its return statement.
struct SessionFigures {
    double p50, p99;
    uint64_t lost;
    double cpuPct;
    double batchesPerSecond;
};

// Records one session to a temporary file and blocks in the event loop until the session reports
// that it has finished. Failing to start ends the whole program. The rate comes as text because
// the settings hold it so; begin() gets the same value as a number.
SessionFigures RunSession(DeviceLink& device, const char* rate, int seconds) {
    SteadyClock clock;
    RunState state;
    RecordingRun run(device, state, clock);
    std::string path = (std::filesystem::temp_directory_path() /
                        ("virelo-live-bench-" + std::to_string(getpid()) + ".txt"))
                           .string();
    RecordingSettings settings;
    settings.samplesPerSecond = rate;
    if (!run.startRecording(path, ReplacePolicy::KeepExisting, "bench", settings, clock.localNow())
             .ok()) {
        std::fprintf(stderr, "cannot record into %s\n", path.c_str());
        std::exit(1);
    }
    run.beginRecording();
    LiveSession& session = run.session();
    LatenessSink view;
    view.session = &session;
    session.addSink(&view);
    // Queued, so that quit() is called from within the event loop. Called directly before exec()
    // had started, it would have no effect and the loop would never end.
    QObject::connect(&session, &LiveSession::finished, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    // The limit is checked once a second, so a session may overrun a little; the rates below
    // therefore divide by the measured wall time, not by the seconds asked for.
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, [&] { session.checkLimit(); });
    limit.start(1000);
    state.beginLive();
    double cpuBefore = bench::OwnCpuSeconds();
    auto wallBefore = std::chrono::steady_clock::now();
    // Widened before the multiplication, which would overflow a 32-bit int beyond 2,147,483
    // seconds.
    if (!run.begin(std::atof(rate), int64_t{seconds} * 1000).ok())
        std::exit(1);
    QCoreApplication::exec();
    double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    // Read before stopRecording(), so the work of closing the recording is not charged to the
    // session.
    double cpu = bench::OwnCpuSeconds() - cpuBefore;
    (void)run.stopRecording();
    // Both sessions use the same path, so the first must clear it for the second.
    std::filesystem::remove(path);
    // Ticks that passed without a read: a last tick of 6000 with 5998 passes adds 2 to the frames
    // the session itself counts as lost.
    uint64_t gaps = static_cast<uint64_t>(session.lastTick() - session.passes());
    // CPU time is a share of one core: 3 s over 60 s is 5 %, and several busy threads could exceed
    // 100 %.
    return {bench::Percentile(view.latenessMs, 50), bench::Percentile(view.latenessMs, 99),
            session.framesLost() + gaps, cpu / wall * 100,
            static_cast<double>(session.batches()) / wall};
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the library is loaded, replacing any inherited value. The process id gives each
    // running benchmark a different name.
    setenv("VX310_BLOCK_NAME", ("/vx310live-" + std::to_string(getpid())).c_str(), 1);
    QCoreApplication application(argc, argv);
    auto loaded = LibraryDeviceLink::Load();
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.message().c_str());
        return 1;
    }
    std::unique_ptr<LibraryDeviceLink> device = std::move(loaded.value());
    device->startDevice();
    // startDevice() returns nothing to wait on, so a fixed pause separates it from the first
    // session.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Length of each session, not of both together: the default of 60 makes about two minutes in
    // all.
    int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    SessionFigures at100 = RunSession(*device, "100", seconds);
    SessionFigures at1000 = RunSession(*device, "1000", seconds);
    device->stopDevice();
    bench::Report("live100_lateness_p50_ms", at100.p50, "ms");
    bench::Report("live100_lateness_p99_ms", at100.p99, "ms");
    bench::Report("live100_frames_lost", static_cast<double>(at100.lost), "frames");
    bench::Report("live100_cpu_pct", at100.cpuPct, "%");
    bench::Report("live1000_lateness_p50_ms", at1000.p50, "ms");
    bench::Report("live1000_lateness_p99_ms", at1000.p99, "ms");
    bench::Report("live1000_frames_lost", static_cast<double>(at1000.lost), "frames");
    bench::Report("live1000_cpu_pct", at1000.cpuPct, "%");
    bench::Report("live1000_batches_per_s", at1000.batchesPerSecond, "/s");
    return 0;
}
