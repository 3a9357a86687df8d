#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace virelo::bench {

// Prints one figure in the form every benchmark ends with:
// "BENCH <name> <value> <unit>".
void Report(const std::string& name, double value, const std::string& unit);

// The p-th percentile (0..100) of the samples, by nearest rank; sorts them.
double Percentile(std::vector<double>& samples, double p);

// Milliseconds from started to now, on the steady clock.
double MsSince(std::chrono::steady_clock::time_point started);

// A field of /proc/self/status counted in kB ("VmHWM", "VmRSS"); 0 when
// it is missing.
long StatusKb(const char* field);

// Lets the peak resident size (VmHWM) start again from the present one.
void ResetPeakRss();

// The processor time this process has used, user and system, in seconds.
double OwnCpuSeconds();

}  // namespace virelo::bench
