#include "bench/bench_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace virelo::bench {

void Report(const std::string& name, double value, const std::string& unit) {
    std::printf("BENCH %s %.6g %s\n", name.c_str(), value, unit.c_str());
    std::fflush(stdout);
}

double Percentile(std::vector<double>& samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    double rank = std::ceil(p / 100.0 * static_cast<double>(samples.size()));
    size_t index = rank < 1 ? 0 : static_cast<size_t>(rank) - 1;
    return samples[std::min(index, samples.size() - 1)];
}

}  // namespace virelo::bench
