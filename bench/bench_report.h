#pragma once

#include <string>
#include <vector>

namespace virelo::bench {

// Prints one figure in the form every benchmark ends with:
// "BENCH <name> <value> <unit>".
void Report(const std::string& name, double value, const std::string& unit);

// The p-th percentile (0..100) of the samples, by nearest rank; sorts them.
double Percentile(std::vector<double>& samples, double p);

}  // namespace virelo::bench
