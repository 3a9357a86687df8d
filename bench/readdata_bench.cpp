// ReadData round trips against the real VX310E server: back to back, paced
// as a session paces them, and the server's CPU use while idle and busy.

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "acquisition/library_device_link.h"
#include "bench/bench_report.h"
#include "device/block.h"

namespace {

using namespace virelo;

double CpuSecondsOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which is in parentheses.
    std::string rest = line.substr(line.rfind(')') + 2);
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find(' ', start);
        if (end == std::string::npos)
            end = rest.size();
        fields.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    // utime and stime are fields 14 and 15 of the line, 12 and 13 here.
    double ticks = std::stod(fields.at(11)) + std::stod(fields.at(12));
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double MicrosecondsOf(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

void SleepUntil(timespec& deadline, long periodNs) {
    deadline.tv_nsec += periodNs;
    while (deadline.tv_nsec >= 1000000000) {
        deadline.tv_nsec -= 1000000000;
        ++deadline.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
    }
}

// Calls ReadData at rate per second for seconds; returns each call's time.
std::vector<double> Paced(DeviceLink& link, int rate, int seconds) {
    std::vector<double> times;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    SampleFrame frame{};
    for (int i = 0; i < rate * seconds; ++i) {
        SleepUntil(deadline, 1000000000L / rate);
        auto started = std::chrono::steady_clock::now();
        link.ReadData(frame);
        times.push_back(MicrosecondsOf(std::chrono::steady_clock::now() - started));
    }
    return times;
}

}  // namespace

int main() {
    setenv(vx310::kBlockNameVariable, ("/vx310bench-" + std::to_string(getpid())).c_str(), 1);
    std::string error;
    auto link = LibraryDeviceLink::Load(&error);
    if (!link) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto observer = vx310::SharedBlock::Open(vx310::BlockName(), &error);
    link->StartDevice();
    for (int i = 0; i < 5000 && observer->load(vx310::kServerPidSlot) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    pid_t server = observer->load(vx310::kServerPidSlot);
    if (server <= 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }

    SampleFrame frame{};
    for (int i = 0; i < 10000; ++i)
        link->ReadData(frame);  // warm up
    std::vector<double> backToBack;
    backToBack.reserve(200000);
    for (int i = 0; i < 200000; ++i) {
        auto started = std::chrono::steady_clock::now();
        link->ReadData(frame);
        backToBack.push_back(MicrosecondsOf(std::chrono::steady_clock::now() - started));
    }
    std::vector<double> paced = Paced(*link, 100, 10);

    double before = CpuSecondsOf(server);
    std::this_thread::sleep_for(std::chrono::seconds(10));
    double idlePct = (CpuSecondsOf(server) - before) / 10.0 * 100.0;

    before = CpuSecondsOf(server);
    Paced(*link, 1000, 10);
    double busyPct = (CpuSecondsOf(server) - before) / 10.0 * 100.0;

    link->StopDevice();

    using bench::Percentile;
    using bench::Report;
    Report("readdata_p50_us", Percentile(backToBack, 50), "us");
    Report("readdata_p99_us", Percentile(backToBack, 99), "us");
    Report("readdata_p999_us", Percentile(backToBack, 99.9), "us");
    Report("readdata_paced100_p50_us", Percentile(paced, 50), "us");
    Report("readdata_paced100_p99_us", Percentile(paced, 99), "us");
    Report("server_idle_cpu_pct", idlePct, "%");
    Report("server_1000_cpu_pct", busyPct, "%");
    return 0;
}
