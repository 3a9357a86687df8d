#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_helpers.h"

namespace virelo::testing {

// The format fields a test file carries.
struct FormatFields {
    int tag = 1;
    int channels = 1;
    uint32_t sampleRate = 8000;
    int bits = 8;
    std::optional<int> blockAlign;  // channels * bits / 8 unless given
};

// Builds the bytes of a WAV file chunk by chunk, so that a test can write
// well-formed files and exactly the damaged ones it needs.
class WavBytes {
  public:
    WavBytes();  // "RIFF", size (filled in by bytes()), "WAVE"

    // A chunk with its tag, size and body, and a pad byte after an odd body
    // unless told otherwise.
    WavBytes& chunk(const std::string& tag, const std::vector<uint8_t>& body, bool pad = true);
    // A "fmt " chunk of 16 bytes, or 18 with a zero extension size, or 40
    // (WAVE_FORMAT_EXTENSIBLE with the sub-format's tag) when asked.
    WavBytes& format(const FormatFields& fields, int size = 16, int subFormatTag = 1);
    // The "data" chunk; its size field says declaredSize when given.
    WavBytes& data(const std::vector<uint8_t>& samples,
                   std::optional<uint32_t> declaredSize = std::nullopt);
    WavBytes& raw(const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> bytes() const;
    // Writes the bytes to path (the first `limit` bytes when given).
    void writeTo(const std::string& path, std::optional<size_t> limit = std::nullopt) const;

  private:
    std::vector<uint8_t> bytes_;
};

// Sample bytes from per-frame values: for 8 bits the unsigned byte, for 16
// bits the signed value; stereo frames take value(frame, channel).
std::vector<uint8_t> SampleBytes(int64_t frames, int channels, int bits,
                                 const std::function<int(int64_t frame, int channel)>& value);

// A complete, ordinary file: 16-byte format chunk, then the data.
void WriteWav(const std::string& path, const FormatFields& fields, int64_t frames,
              const std::function<int(int64_t frame, int channel)>& value);

// A sine of the given frequency and amplitude around the format's centre.
std::function<int(int64_t, int)> Sine(double hertz, double sampleRate, double amplitude, int bits);

}  // namespace virelo::testing
