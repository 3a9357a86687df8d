// The recorder library as an outside program meets it: loaded with dlopen
// by its file name, its six operations bound by name and called as any
// program would (start, reads back to back, reads paced at 100 and 1,000 a
// second, stop), with none of the library's or the program's code in the
// process (the benchmark's helpers only tell when a process has ended). Beside
// it, in the same run: two processes that only spin on a shared word (the
// fastest exchange there is), and a pair that does one futex round trip per
// millisecond (the least processor time an exchange at that pace can cost).

#include <dirent.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/anchor_peers.h"
#include "bench/bench_report.h"

namespace {

using namespace virelo::bench;
using Clock = std::chrono::steady_clock;

constexpr int kServerStarts = 5;
constexpr int kBackToBackReads = 20000;
constexpr int kFrameStatusPosition = 7;
constexpr int32_t kFrameFresh = 0x56580001;

// The six operations, bound by name as the library's documentation gives them.
struct Recorder {
    void (*startDevice)() = nullptr;
    void (*stopDevice)() = nullptr;
    void (*ledOn)() = nullptr;
    void (*ledOff)() = nullptr;
    void (*setGain)(int32_t channel, int32_t gainCode) = nullptr;
    void (*readData)(int32_t* frame) = nullptr;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr)
        std::fprintf(stderr, "libvx310d.so has no %s\n", name);
    return function != nullptr;
}

std::string OwnFolder() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return path.substr(0, path.rfind('/'));
}

bool Load(Recorder& recorder) {
    const std::string file = OwnFolder() + "/libvx310d.so";
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "%s\n", dlerror());
        return false;
    }
    return Bind(library, "StartDevice", recorder.startDevice) &&
           Bind(library, "StopDevice", recorder.stopDevice) &&
           Bind(library, "LEDon", recorder.ledOn) && Bind(library, "LEDoff", recorder.ledOff) &&
           Bind(library, "SetGain", recorder.setGain) &&
           Bind(library, "ReadData", recorder.readData);
}

double MicrosecondsOf(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The server the library started for this run: the VX310E process whose
// environment names this run's block (the library starts it on its own,
// not as a child of ours).
pid_t ServerProcess(const std::string& blockName) {
    const std::string wanted = std::string("VX310_BLOCK_NAME=") + blockName;
    DIR* processes = opendir("/proc");
    pid_t found = 0;
    for (dirent* entry = readdir(processes); entry != nullptr && found == 0;
         entry = readdir(processes)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0 || ProcessGone(pid))
            continue;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name != "VX310E")
            continue;
        std::ifstream environment("/proc/" + std::to_string(pid) + "/environ");
        for (std::string variable; std::getline(environment, variable, '\0');) {
            if (variable == wanted)
                found = pid;
        }
    }
    closedir(processes);
    return found;
}

// Starts the recorder and reads until a read brings a fresh frame.
bool Start(const Recorder& recorder) {
    recorder.startDevice();
    std::array<int32_t, 8> frame{};
    for (int i = 0; i < 5000; ++i) {
        recorder.readData(frame.data());
        if (frame[kFrameStatusPosition] == kFrameFresh)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(stderr, "the recorder did not start\n");
    return false;
}

void Stop(const Recorder& recorder, pid_t server) {
    recorder.stopDevice();
    for (int i = 0; i < 5000 && server > 0 && !ProcessGone(server); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::vector<double> BackToBack(const Recorder& recorder, int reads) {
    std::array<int32_t, 8> frame{};
    std::vector<double> times;
    times.reserve(static_cast<size_t>(reads));
    for (int i = 0; i < reads; ++i) {
        const auto started = Clock::now();
        recorder.readData(frame.data());
        times.push_back(MicrosecondsOf(Clock::now() - started));
    }
    return times;
}

std::vector<double> Paced(const Recorder& recorder, int rate, int seconds) {
    std::array<int32_t, 8> frame{};
    std::vector<double> times;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (int i = 0; i < rate * seconds; ++i) {
        SleepForPeriod(deadline, 1000000000L / rate);
        const auto started = Clock::now();
        recorder.readData(frame.data());
        times.push_back(MicrosecondsOf(Clock::now() - started));
    }
    return times;
}

double SpinAnchorP50() {
    AnchorPeer spinning(AnchorPeer::Mode::Spinning);
    std::vector<double> times;
    for (int i = 0; i < kBackToBackReads; ++i)
        times.push_back(spinning.RoundTripUs());
    return Percentile(times, 50);
}

}  // namespace

int main() {
    // A block of this run's own, so that a program the user runs meanwhile
    // is not disturbed (the library's documented variable).
    const std::string blockName = "/vx310client-" + std::to_string(getpid());
    setenv("VX310_BLOCK_NAME", blockName.c_str(), 1);
    Recorder recorder;
    if (!Load(recorder))
        return 1;

    // Back to back, once per server start: where the scheduler puts the two
    // processes changes from start to start.
    std::vector<double> runP50, spinP50;
    std::vector<double> firstRun;
    for (int start = 0; start < kServerStarts; ++start) {
        spinP50.push_back(SpinAnchorP50());
        if (!Start(recorder))
            return 1;
        const pid_t server = ServerProcess(blockName);
        std::vector<double> times = BackToBack(recorder, kBackToBackReads);
        runP50.push_back(Percentile(times, 50));
        if (start == 0)
            firstRun = times;
        Stop(recorder, server);
    }

    // Paced as a session paces them; the processor time of both sides at a
    // thousand reads a second beside the futex pair's at the same pace.
    if (!Start(recorder))
        return 1;
    const pid_t server = ServerProcess(blockName);
    if (server == 0) {
        std::fprintf(stderr, "the server's process was not found\n");
        return 1;
    }
    std::vector<double> paced100 = Paced(recorder, 100, 5);
    const double serverBefore = CpuSecondsOf(server);
    const double ownBefore = OwnCpuSeconds();
    const auto wallBefore = Clock::now();
    std::vector<double> paced1000 = Paced(recorder, 1000, 10);
    const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
    const double serverPct = (CpuSecondsOf(server) - serverBefore) / wall * 100.0;
    const double programPct = (OwnCpuSeconds() - ownBefore) / wall * 100.0;
    Stop(recorder, server);
    const FutexPairCpu pair = MeasureFutexPair(1000, 10);

    const double p50 = Percentile(runP50, 50);
    const double spin = Percentile(spinP50, 50);
    Report("client_readdata_p50_us", p50, "us");
    Report("client_readdata_p50_runs_max_us", *std::max_element(runP50.begin(), runP50.end()),
           "us");
    Report("client_spin_pingpong_p50_us", spin, "us");
    Report("client_readdata_p50_vs_spin", p50 / spin, "x");
    Report("client_readdata_p99_us", Percentile(firstRun, 99), "us");
    Report("client_readdata_paced100_p50_us", Percentile(paced100, 50), "us");
    Report("client_readdata_paced100_p99_us", Percentile(paced100, 99), "us");
    Report("client_readdata_paced1000_p99_us", Percentile(paced1000, 99), "us");
    Report("server_1000_cpu_pct", serverPct, "%");
    Report("program_1000_cpu_pct", programPct, "%");
    Report("futex_pair_1000_answerer_cpu_pct", pair.answererPct, "%");
    Report("futex_pair_1000_asker_cpu_pct", pair.askerPct, "%");
    Report("server_1000_cpu_vs_futex_pair", serverPct / pair.answererPct, "x");
    Report("program_1000_cpu_vs_futex_pair", programPct / pair.askerPct, "x");
    return 0;
}
