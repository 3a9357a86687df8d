#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/status.h"

namespace virelo {

// The canonical RIFF/WAVE header of uncompressed PCM that every WAV file of
// the program carries: format chunk of 16 bytes, PCM, one channel, 8000
// samples per second, 8000 bytes per second, block alignment 1, 8 bits per
// sample. Samples follow from byte 44.
constexpr size_t kWavHeaderSize = 44;
constexpr uint32_t kWavSampleRate = 8000;
constexpr size_t kWavRiffSizeOffset = 4;
constexpr size_t kWavDataSizeOffset = 40;

using WavHeader = std::array<uint8_t, kWavHeaderSize>;

// The header with the given RIFF size (file length - 8) and data size (file
// length - 44).
WavHeader MakeWavHeader(uint32_t riffSize, uint32_t dataSize);

// A size as the 32-bit field holds it: 0 below 0, 0xFFFFFFFF beyond what 32
// bits can hold.
uint32_t WavSizeField(int64_t value);

// Writes file length - 8 at offset 4 and file length - 44 at offset 40 of
// the open WAV file fd, each 32-bit little-endian.
Status WriteWavSizes(int fd, int64_t fileLength, const std::string& path);

}  // namespace virelo
