#pragma once

#include <cstdint>
#include <string>

#include "wavanalyser/read_only_file.h"

namespace virelo {

// The format fields of a WAV file's "fmt " chunk.
struct WavFormat {
    int formatTag = 0;
    int channels = 0;
    uint32_t sampleRate = 0;
    int blockAlign = 0;
    int bitsPerSample = 0;

    // Bytes of one frame (one sample of every channel) of 8- or 16-bit PCM.
    int frameBytes() const { return channels * (bitsPerSample / 8); }
};

// Where a WAV file's samples are.
struct WavLayout {
    WavFormat format;
    int64_t dataStart = 0;          // 0-based offset of the first sample byte
    int64_t declaredDataBytes = 0;  // the data chunk's size field
    int64_t dataBytes = 0;          // the sample bytes the file really holds
    int64_t frames = 0;             // whole frames in dataBytes
    bool foundByByteScan = false;   // chunk structure broken; found by the byte scan
};

// Why a file cannot be shown, in the order the reading finds it.
enum class WavFault {
    None,
    Unreadable,     // the file cannot be opened or read at all
    NoFormat,       // no "fmt " chunk, or one too short to hold the fields
    BadChannels,    // channels other than 1 or 2
    BadBits,        // bits per sample other than 8 or 16
    NotPcm,         // compressed audio
    NoSampleRate,   // sample rate 0
    BadBlockAlign,  // block align that disagrees with channels and bits
    NoData,         // no "data" chunk
};

struct WavReadResult {
    WavFault fault = WavFault::None;
    // On a format fault, the fields read up to the fault.
    WavLayout layout;
};

// Reads the layout of the open file. Chunks are found by walking the RIFF
// structure from byte 12: each chunk's tag and size, padded to an even
// size (an odd chunk written without its pad byte is recognised too). A
// data chunk whose size runs past the end of the file, or a size of 0 with
// samples after it (a file still being written), covers the bytes that are
// there. When the walk finds no format or no data chunk, the older byte scan
// (four-byte groups for "fmt ", then the letter "d" of "data") is tried, so
// that damaged files it could read still open.
WavReadResult ReadWavLayout(ReadOnlyFile& file);

}  // namespace virelo
