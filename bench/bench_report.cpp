/*
 * Helpers the benchmarks share: printing figures, taking percentiles, and reading this process's
 * time and memory from the system.
 */
#include "bench/bench_report.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace virelo::bench {

void Report(const std::string& name, double value, const std::string& unit) {
    std::printf("BENCH %s %.6g %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

double Percentile(std::vector<double>& samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // With 10 samples, p = 50 gives rank 5 and index 4, and p = 99 rounds 9.9 up to rank 10, index
    // 9. Rank 0, from p = 0, is taken as the smallest sample.
    double rank = std::ceil(p / 100.0 * static_cast<double>(samples.size()));
    size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

double MsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
        .count();
}

long StatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        // The colon in the key keeps a field from matching a longer name that begins alike; stol
        // skips the blanks and stops before the unit.
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    }
    return 0;
}

void ResetPeakRss() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double OwnCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace virelo::bench
