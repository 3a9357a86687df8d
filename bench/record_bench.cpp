// The unattended recorder: the CPU of `virelo-cli record` (the program as a
// user runs it, against the real VX310E) at 100 and 1,000 reads a second,
// each beside the reads alone (a live session that records nothing) in the
// same run; and the recorder's resident memory over a simulated long run of
// ten million frames, split into hourly files, with the drift watch.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "acquisition/drift_watch.h"
#include "acquisition/library_device_link.h"
#include "acquisition/recording_run.h"
#include "bench/bench_report.h"

using namespace virelo;
namespace fs = std::filesystem;

namespace {

// The recorder's LED for a recorder fed by hand: nothing to drive.
class NoDevice final : public DeviceLink {
  public:
    void startDevice() override {}
    void stopDevice() override {}
    void ledOn() override {}
    void ledOff() override {}
    void setGain(int, int) override {}
    ReadOutcome readData(SampleFrame&) override { return {ReadStatus::NothingNew}; }
};

double Seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// virelo-cli record for `seconds` at `rate`: its CPU (and its server's,
// which it waits for) over its wall time, in percent of one core.
double RecorderCpuPct(const std::string& rate, int seconds, const fs::path& folder) {
    const std::string out = (folder / ("bench-" + rate + ".txt")).string();
    const auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        if (!freopen("/dev/null", "w", stderr) || !freopen("/dev/null", "w", stdout))
            _exit(99);
        execl(VIRELO_CLI, VIRELO_CLI, "record", out.c_str(), "--seconds",
              std::to_string(seconds).c_str(), "--rate", rate.c_str(), nullptr);
        _exit(98);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    const double wall = bench::MsSince(started) / 1000;
    // virelo-cli hands the command to virelo-cli-full (its child), whose
    // library starts the server (a child of that): all in usage.
    const double cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove(entry.path());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "virelo-cli record at %s failed\n", rate.c_str());
        std::exit(1);
    }
    return cpu / wall * 100;
}

double ChildrenCpuSeconds() {
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return Seconds(children.ru_utime) + Seconds(children.ru_stime);
}

// The reads alone: a live session at `rate` against the real server that
// records nothing, in this process, with the server it starts (its child,
// counted once it has ended).
double ReadsAloneCpuPct(double rate, int seconds) {
    setenv("VX310_BLOCK_NAME", ("/vx310rec-bench-" + std::to_string(getpid())).c_str(), 1);
    auto loaded = LibraryDeviceLink::Load();
    if (!loaded.ok()) {
        std::fprintf(stderr, "%s\n", loaded.message().c_str());
        std::exit(1);
    }
    std::unique_ptr<LibraryDeviceLink> device = std::move(loaded.value());
    StartRecorderDevice(*device);
    if (!CheckRecorder(*device).ok())
        std::exit(1);
    SteadyClock clock;
    RunState state;
    LiveSession session(state, *device, clock);
    QObject::connect(&session, &LiveSession::finished, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, [&] { session.checkLimit(); });
    limit.start(1000);
    state.beginLive();
    session.setSamplesPerSecond(rate);
    session.setLimitMs(int64_t{seconds} * 1000);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double childrenBefore = ChildrenCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    session.begin();
    QCoreApplication::exec();
    const double wall = bench::MsSince(started) / 1000;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    device->stopDevice();
    device.reset();
    // The server ends on StopDevice; its time counts once it is reaped.
    while (waitpid(-1, nullptr, WNOHANG) >= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double server = ChildrenCpuSeconds() - childrenBefore;
    return (Seconds(after.ru_utime) + Seconds(after.ru_stime) - Seconds(before.ru_utime) -
            Seconds(before.ru_stime) + server) /
           wall * 100;
}

// Ten million frames at 100 a second (about 28 hours) through the recorder,
// split every hour, and the drift watch: the resident size after the first
// hundred thousand and at the end.
double LongRunRssGrowthMb(const fs::path& folder) {
    NoDevice device;
    SteadyClock clock;
    SessionRecorder recorder(device, clock);
    DriftWatch drift;
    const std::string base = (folder / "lunga").string();
    recorder.splitInto(RecordingSeries::Named(base, 3600).value());
    const LocalDateTime origin{2026, 12, 15, 0, 0, 0};
    if (!recorder
             .start(recorder.series()->freeFileFor(origin).value(), ReplacePolicy::KeepExisting,
                    "lunga", {}, origin)
             .ok())
        std::exit(1);
    recorder.begin();
    long startKb = 0;
    constexpr int64_t kFrames = 10'000'000;
    for (int64_t k = 0; k < kFrames; ++k) {
        SampleStep step;
        step.timeNs = k * 10'000'000;
        for (int c = 2; c <= 5; ++c)
            step.frame[static_cast<size_t>(c)] = static_cast<int32_t>(128 + (k / 7 + c) % 50);
        if (!recorder.takeStep(step).ok() || !drift.takeStep(step).ok())
            std::exit(1);
        if (k == 100'000)
            startKb = bench::StatusKb("VmRSS");
    }
    (void)recorder.stop();
    const long endKb = bench::StatusKb("VmRSS");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        ++files;
        fs::remove(entry.path());
    }
    std::printf("long run: %d files, VmRSS %ld kB after 100k frames, %ld kB after 10M\n", files,
                startKb, endKb);
    return static_cast<double>(endKb - startKb) / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const fs::path folder =
        fs::temp_directory_path() / ("virelo-record-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string home = (folder / "home").string();
    fs::create_directories(home);
    fs::permissions(home, fs::perms::owner_all);
    setenv("VIRELO_HOME", home.c_str(), 1);
    setenv("VX310E_SOURCE", "sim:1", 1);

    const fs::path outputs = folder / "out";
    fs::create_directories(outputs);
    const double alone100 = ReadsAloneCpuPct(100, seconds);
    const double record100 = RecorderCpuPct("100", seconds, outputs);
    const double alone1000 = ReadsAloneCpuPct(1000, seconds);
    const double record1000 = RecorderCpuPct("1000", seconds, outputs);
    const double growth = LongRunRssGrowthMb(outputs);
    fs::remove_all(folder);

    bench::Report("record_reads_alone_100_cpu_pct", alone100, "%");
    bench::Report("record_headless_100_cpu_pct", record100, "%");
    bench::Report("record_headless_100_vs_reads", record100 / alone100, "x");
    bench::Report("record_reads_alone_1000_cpu_pct", alone1000, "%");
    bench::Report("record_headless_1000_cpu_pct", record1000, "%");
    bench::Report("record_headless_1000_vs_reads", record1000 / alone1000, "x");
    bench::Report("record_long_rss_growth_mb", growth, "MB");
    return 0;
}
