// ReadData round trips against the real VX310E server: back to back over
// five separate server starts (where the scheduler puts the two processes
// changes from start to start), back to back with both on one processor,
// paced as a session paces them, and the CPU use of both sides. Each figure
// comes with its anchor, measured in the same run on the same machine: two
// processes that only spin on a shared word (the fastest exchange there is),
// and one that sleeps on a futex and is woken for each exchange (the fastest
// exchange with a sleeping peer).

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/library_device_link.h"
#include "bench/anchor_peers.h"
#include "bench/bench_report.h"
#include "device/shared_block.h"

namespace {

using namespace virelo;
using bench::AnchorPeer;
using bench::CpuSecondsOf;
using bench::ProcessGone;
using bench::SleepForPeriod;
using Clock = std::chrono::steady_clock;

constexpr int kServerStarts = 5;
constexpr int kBackToBackReads = 100000;

double MicrosecondsOf(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

class Bench {
  public:
    bool load() {
        auto loaded = LibraryDeviceLink::Load();
        if (!loaded.ok()) {
            std::fprintf(stderr, "%s\n", loaded.message().c_str());
            return false;
        }
        link_ = std::move(loaded.value());
        auto observer = vx310::SharedBlock::Open(vx310::BlockName());
        if (!observer.ok()) {
            std::fprintf(stderr, "%s\n", observer.message().c_str());
            return false;
        }
        observer_ = std::move(observer.value());
        return true;
    }

    // Starts a server and waits until it serves; returns its pid or 0.
    pid_t startServer() {
        link_->startDevice();
        for (int i = 0; i < 5000; ++i) {
            if (observer_->load(vx310::kStatusSlot) == vx310::kServing) {
                pid_t pid = observer_->load(vx310::kServerPidSlot);
                if (pid > 0 && pid != lastServer_ && !ProcessGone(pid))
                    return lastServer_ = pid;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::fprintf(stderr, "the server did not start\n");
        return 0;
    }

    void stopServer(pid_t pid) {
        link_->stopDevice();
        for (int i = 0; i < 5000 && !ProcessGone(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::vector<double> backToBack(int reads) {
        SampleFrame frame{};
        for (int i = 0; i < reads / 10; ++i)
            link_->readData(frame);  // warm up
        std::vector<double> times;
        times.reserve(static_cast<size_t>(reads));
        for (int i = 0; i < reads; ++i) {
            auto started = Clock::now();
            link_->readData(frame);
            times.push_back(MicrosecondsOf(Clock::now() - started));
        }
        return times;
    }

    // Reads at rate per second for seconds; half a period after each read,
    // one exchange with the sleeping anchor when there is one, so that both
    // meet the same machine.
    void paced(int rate, int seconds, std::vector<double>& reads, AnchorPeer* anchor,
               std::vector<double>* anchorTimes) {
        const long period = 1000000000L / rate;
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        SampleFrame frame{};
        for (int i = 0; i < rate * seconds; ++i) {
            SleepForPeriod(deadline, anchor != nullptr ? period / 2 : period);
            auto started = Clock::now();
            link_->readData(frame);
            reads.push_back(MicrosecondsOf(Clock::now() - started));
            if (anchor != nullptr) {
                SleepForPeriod(deadline, period - period / 2);
                anchorTimes->push_back(anchor->RoundTripUs());
            }
        }
    }

    vx310::SharedBlock& observer() { return *observer_; }

  private:
    std::unique_ptr<LibraryDeviceLink> link_;
    std::unique_ptr<vx310::SharedBlock> observer_;
    pid_t lastServer_ = 0;
};

double Median(std::vector<double> values) {
    return bench::Percentile(values, 50);
}

}  // namespace

int main() {
    setenv(vx310::kBlockNameVariable, ("/vx310bench-" + std::to_string(getpid())).c_str(), 1);
    Bench bench;
    if (!bench.load())
        return 1;
    using bench::Percentile;
    using bench::Report;

    // Back to back, over separate server starts, each beside the spinning
    // anchor measured just before it.
    std::vector<double> runP50, anchorP50, firstRun;
    for (int start = 0; start < kServerStarts; ++start) {
        {
            AnchorPeer spinning(AnchorPeer::Mode::Spinning);
            std::vector<double> anchor;
            for (int i = 0; i < 20000; ++i)
                anchor.push_back(spinning.RoundTripUs());
            anchorP50.push_back(Percentile(anchor, 50));
        }
        pid_t server = bench.startServer();
        if (server == 0)
            return 1;
        std::vector<double> times = bench.backToBack(kBackToBackReads);
        runP50.push_back(Percentile(times, 50));
        if (start == 0)
            firstRun = times;
        bench.stopServer(server);
    }

    // Both on one processor: the placement the handshake has to survive.
    cpu_set_t all{}, one{};
    double oneCoreP50 = 0;
    if (sched_getaffinity(0, sizeof all, &all) == 0) {
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);  // the server inherits it
        pid_t server = bench.startServer();
        if (server == 0)
            return 1;
        std::vector<double> times = bench.backToBack(20000);
        oneCoreP50 = Percentile(times, 50);
        bench.stopServer(server);
        sched_setaffinity(0, sizeof all, &all);
    }

    // Paced as a session at 100 per second, beside a sleeping anchor; then
    // the CPU use of both sides idle and at 1000 reads per second.
    pid_t server = bench.startServer();
    if (server == 0)
        return 1;
    std::vector<double> paced, wakeAnchor;
    {
        AnchorPeer sleeping(AnchorPeer::Mode::Sleeping);
        bench.paced(100, 10, paced, &sleeping, &wakeAnchor);
    }
    double before = CpuSecondsOf(server);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const double idlePct = (CpuSecondsOf(server) - before) / 10.0 * 100.0;

    std::vector<double> paced1000;
    before = CpuSecondsOf(server);
    const double ownBefore = bench::OwnCpuSeconds();
    const auto wallBefore = Clock::now();
    bench.paced(1000, 10, paced1000, nullptr, nullptr);
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double busyPct = (CpuSecondsOf(server) - before) / wall * 100.0;
    const double programPct = (bench::OwnCpuSeconds() - ownBefore) / wall * 100.0;
    bench.stopServer(server);

    const double spinP50 = Median(anchorP50);
    const double p50 = Median(runP50);
    double runsMax = 0;
    for (double v : runP50)
        runsMax = std::max(runsMax, v);
    const double wakeP99 = Percentile(wakeAnchor, 99);
    const double pacedP99 = Percentile(paced, 99);

    Report("readdata_p50_us", p50, "us");
    Report("readdata_p50_runs_max_us", runsMax, "us");
    Report("readdata_p50_runs_min_us", *std::min_element(runP50.begin(), runP50.end()), "us");
    Report("spin_pingpong_p50_us", spinP50, "us");
    Report("readdata_p50_vs_spin", p50 / spinP50, "x");
    Report("readdata_p50_runs_max_vs_spin", runsMax / spinP50, "x");
    Report("readdata_p99_us", Percentile(firstRun, 99), "us");
    Report("readdata_p999_us", Percentile(firstRun, 99.9), "us");
    Report("readdata_p50_one_core_us", oneCoreP50, "us");
    Report("readdata_paced100_p50_us", Percentile(paced, 50), "us");
    Report("readdata_paced100_p99_us", pacedP99, "us");
    Report("futex_wake_paced100_p50_us", Percentile(wakeAnchor, 50), "us");
    Report("futex_wake_paced100_p99_us", wakeP99, "us");
    Report("readdata_paced100_p99_vs_wake", pacedP99 / wakeP99, "x");
    Report("readdata_paced1000_p99_us", Percentile(paced1000, 99), "us");
    Report("server_idle_cpu_pct", idlePct, "%");
    Report("server_1000_cpu_pct", busyPct, "%");
    Report("program_1000_cpu_pct", programPct, "%");
    return 0;
}
