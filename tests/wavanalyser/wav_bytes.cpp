/*
 * Assembles WAV files in memory for the viewer tests and writes them to disk. The builder calls
 * append to one growing buffer and return the builder, so the order of calls is the order of
 * chunks in the file. The RIFF size stays zero in that buffer and is worked out on a copy when the
 * bytes are asked for. The free functions at the end turn a per-frame function into interleaved
 * sample bytes and wrap them in an ordinary file.
 */
#include "tests/wavanalyser/wav_bytes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace virelo::testing {
namespace {

// Least significant byte first, whatever the host's byte order: 8000 (0x1F40) becomes 40 1F 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Takes an int so that signed samples and unsigned fields share it; only the low 16 bits are kept,
// so -2 becomes FE FF.
void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

WavBytes::WavBytes() {
    bytes_ = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
}

// The tag must have at least four characters; further ones are dropped. The size field counts the
// body without its pad byte: a 3-byte body is recorded as 3 but takes 4 bytes.
WavBytes& WavBytes::chunk(const std::string& tag, const std::vector<uint8_t>& body, bool pad) {
    bytes_.insert(bytes_.end(), tag.begin(), tag.begin() + 4);
    Put32(bytes_, static_cast<uint32_t>(body.size()));
    bytes_.insert(bytes_.end(), body.begin(), body.end());
    if (pad && body.size() % 2 == 1)
        bytes_.push_back(0);
    return *this;
}

WavBytes& WavBytes::format(const FormatFields& fields, int size, int subFormatTag) {
    std::vector<uint8_t> body;
    // An explicit value lets a test contradict channels and bits; it also feeds the byte rate
    // below.
    const int blockAlign = fields.blockAlign.value_or(fields.channels * fields.bits / 8);
    Put16(body, fields.tag);
    Put16(body, fields.channels);
    Put32(body, fields.sampleRate);
    Put32(body, fields.sampleRate * static_cast<uint32_t>(blockAlign));
    Put16(body, blockAlign);
    Put16(body, fields.bits);
    // The extension size counts what follows it: 2 + 4 + 2 + 14 = 22 bytes, which brings the body
    // to 40.
    if (size >= 18)
        Put16(body, size == 40 ? 22 : 0);
    if (size == 40) {
        Put16(body, fields.bits);                   // valid bits
        Put32(body, fields.channels == 2 ? 3 : 4);  // speaker positions
        Put16(body, subFormatTag);
        const uint8_t guidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        body.insert(body.end(), guidTail, guidTail + 14);
    }
    return chunk("fmt ", body);
}

// Unlike chunk(), adds no pad byte after an odd body and can declare a size that differs from the
// bytes it appends.
WavBytes& WavBytes::data(const std::vector<uint8_t>& samples,
                         std::optional<uint32_t> declaredSize) {
    bytes_.insert(bytes_.end(), {'d', 'a', 't', 'a'});
    Put32(bytes_, declaredSize.value_or(static_cast<uint32_t>(samples.size())));
    bytes_.insert(bytes_.end(), samples.begin(), samples.end());
    return *this;
}

WavBytes& WavBytes::raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

std::vector<uint8_t> WavBytes::bytes() const {
    std::vector<uint8_t> out = bytes_;
    // The size leaves out the tag and the size field itself. The constructor's 12 bytes keep the
    // subtraction from wrapping below zero.
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(4 + i)] = static_cast<uint8_t>(riffSize >> (8 * i));
    return out;
}

void WavBytes::writeTo(const std::string& path, std::optional<size_t> limit) const {
    std::vector<uint8_t> out = bytes();
    // The cut comes after the RIFF size is set, so a shortened file still declares its full
    // length. A limit beyond the end changes nothing.
    if (limit && *limit < out.size())
        out.resize(*limit);
    WriteBytes(path, out);
}

std::vector<uint8_t> SampleBytes(int64_t frames, int channels, int bits,
                                 const std::function<int(int64_t, int)>& value) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(frames * channels * bits / 8));
    for (int64_t f = 0; f < frames; ++f) {
        // Channels are interleaved: the values of one frame stand together before the next frame
        // begins.
        for (int c = 0; c < channels; ++c) {
            const int v = value(f, c);
            if (bits == 8) {
                out.push_back(static_cast<uint8_t>(v));
            } else {
                Put16(out, v);
            }
        }
    }
    return out;
}

void WriteWav(const std::string& path, const FormatFields& fields, int64_t frames,
              const std::function<int(int64_t, int)>& value) {
    WavBytes()
        .format(fields)
        .data(SampleBytes(frames, fields.channels, fields.bits, value))
        .writeTo(path);
}

// The result captures its parameters by value, so it outlives this call. It ignores the channel,
// so stereo gets the same wave twice. At 8 bits the centre is 128, and an amplitude up to 127
// stays within 1 to 255.
std::function<int(int64_t, int)> Sine(double hertz, double sampleRate, double amplitude, int bits) {
    return [=](int64_t frame, int) {
        const double v =
            amplitude * std::sin(2 * M_PI * hertz * static_cast<double>(frame) / sampleRate);
        return static_cast<int>(std::lround(v)) + (bits == 8 ? 128 : 0);
    };
}

}  // namespace virelo::testing
