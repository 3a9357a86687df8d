#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace virelo {

// Samples per analysed block, and the bins of its spectrum.
constexpr int kAnalysisBlockLength = 512;
constexpr int kBandCount = kAnalysisBlockLength / 2;

// Fixed-point numbers with four decimals are held as whole units of 0.0001.
constexpr int64_t kFixedPointScale = 10000;

// 512 channel 1 samples, each the stored byte's value 0..255.
struct AnalysisBlock {
    std::array<int32_t, kAnalysisBlockLength> samples{};

    // The block of a data record's 512 stored channel 1 bytes.
    static AnalysisBlock FromBytes(std::span<const uint8_t, kAnalysisBlockLength> bytes);
};

// The 256 values S(1)..S(256) of a block's spectrum, in units of 0.0001.
// Bin j stands for the frequency (j - 1) × samples per second / 512.
struct BandSpectrum {
    std::array<int64_t, kBandCount> units{};

    // S(j), j = 1..256.
    double value(int j) const {
        return static_cast<double>(units[static_cast<size_t>(j - 1)]) / kFixedPointScale;
    }
    int64_t unitsAt(int j) const { return units[static_cast<size_t>(j - 1)]; }
};

// The block's magnitude spectrum: a radix-2 transform in fixed point (four
// decimals, every stored value rounded to the nearest 0.0001, halves to
// even), its first bin replaced by half the second so that the constant
// level never dominates, normalised so that the tallest bin is 150 times the
// block's mean absolute deviation (at least 1). Allocates nothing.
void ComputeBlockSpectrum(const AnalysisBlock& block, BandSpectrum& spectrum);

}  // namespace virelo
