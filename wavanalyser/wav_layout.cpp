/*
 * Finds the format and the samples of a WAV file and works out how many whole frames it holds,
 * without reading the samples. ReadWavLayout first walks the chunks by their sizes and falls back
 * to a byte scan when the walk misses the format or the data. The format fields are then checked,
 * and the data size is fitted to the bytes present. Failures come back as a fault in the result,
 * and the layout may then be partly filled.
 */
#include "wavanalyser/wav_layout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace virelo {
namespace {

constexpr int64_t kRiffHeaderBytes = 12;
constexpr int64_t kChunkHeaderBytes = 8;
constexpr int64_t kFormatFieldBytes = 16;
constexpr int64_t kExtensibleFormatBytes = 40;
constexpr int kPcmTag = 1;
constexpr int kExtensibleTag = 0xFFFE;
// Caps the reads spent on a file made of very many tiny chunks.
constexpr int kMaxChunks = 100000;

// Least significant byte first: 44 AC 00 00 gives 0xAC44, which is 44100. The casts come before
// the shifts, because a byte promoted to int could overflow when shifted by 24.
uint32_t Le32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

int Le16(const uint8_t* b) {
    return static_cast<int>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8);
}

// Reads exactly n bytes at offset; false when the file ends sooner.
bool ReadExactly(ReadOnlyFile& file, int64_t offset, void* data, size_t n) {
    const Result<int64_t> read = file.readAt(offset, data, n);
    return read.ok() && read.value() == static_cast<int64_t>(n);
}

// Space counts as printable, as "fmt " needs it.
bool IsTagByte(uint8_t c) {
    return c >= 0x20 && c <= 0x7E;
}

// Four printable characters at offset, as every chunk tag is.
bool LooksLikeChunk(ReadOnlyFile& file, int64_t offset, int64_t fileSize) {
    std::array<uint8_t, 4> tag{};
    if (offset + 4 > fileSize || !ReadExactly(file, offset, tag.data(), tag.size()))
        return false;
    for (uint8_t c : tag) {
        if (!IsTagByte(c))
            return false;
    }
    return true;
}

// Both finders look for the data only after the format, so a set dataStart implies a set
// formatStart. The sizes mean something only when the matching start is set.
struct Chunks {
    std::optional<int64_t> formatStart;  // first byte of the format fields
    int64_t formatBytes = 0;
    std::optional<int64_t> dataStart;
    int64_t dataSize = 0;
};

// Takes the first format chunk and the first data chunk after it, and stops there. A data chunk
// that comes before the format is skipped like an unknown one.
Chunks WalkChunks(ReadOnlyFile& file, int64_t fileSize) {
    Chunks found;
    int64_t pos = kRiffHeaderBytes;
    for (int count = 0; count < kMaxChunks && pos + kChunkHeaderBytes <= fileSize; ++count) {
        std::array<uint8_t, kChunkHeaderBytes> header{};
        if (!ReadExactly(file, pos, header.data(), header.size()))
            break;
        // Held in 64 bits, so adding a size near 4 GB to the position cannot overflow.
        const int64_t size = Le32(header.data() + 4);
        const int64_t body = pos + kChunkHeaderBytes;
        if (std::memcmp(header.data(), "fmt ", 4) == 0 && !found.formatStart) {
            found.formatStart = body;
            found.formatBytes = size;
        } else if (std::memcmp(header.data(), "data", 4) == 0 && found.formatStart) {
            found.dataStart = body;
            found.dataSize = size;
            break;
        }
        // Chunks are padded to an even length. With a body at 100 and a size of 5, the next header
        // is expected at 106; 105 is taken instead only if a tag is found there and none at 106.
        int64_t next = body + size + (size & 1);
        if ((size & 1) != 0 && !LooksLikeChunk(file, next, fileSize) &&
            LooksLikeChunk(file, next - 1, fileSize)) {
            next -= 1;  // an odd chunk written without its pad byte
        }
        pos = next;
    }
    return found;
}

// The older way: "fmt " among the first 100 four-byte groups, then the data
// chunk by its letter "d", scanning at most 100 bytes at a time and going on
// after a "d" that was not "data" only when it came within 90 bytes.
Chunks ScanForChunks(ReadOnlyFile& file, int64_t fileSize) {
    Chunks found;
    for (int64_t group = 0; group < 100; ++group) {
        std::array<uint8_t, 4> bytes{};
        if (!ReadExactly(file, group * 4, bytes.data(), bytes.size()))
            return found;
        if (std::memcmp(bytes.data(), "fmt ", 4) == 0) {
            // The fields follow the tag and its size: "fmt " at 12 puts them at 20.
            found.formatStart = group * 4 + kChunkHeaderBytes;
            // The declared size is ignored here, so ReadFormat reads 16 bytes and an extensible
            // format found this way ends as NotPcm.
            found.formatBytes = kFormatFieldBytes;
            break;
        }
    }
    if (!found.formatStart)
        return found;
    int64_t pos = *found.formatStart + kFormatFieldBytes;
    for (;;) {
        int64_t scanned = 0;
        bool sawD = false;
        while (scanned < 100 && pos < fileSize) {
            uint8_t c = 0;
            if (!ReadExactly(file, pos, &c, 1))
                return found;
            ++pos;
            ++scanned;
            if (c == 'd') {
                sawD = true;
                break;
            }
        }
        if (!sawD)
            return found;
        // pos is just past the "d" and does not move here, so after a mismatch the search goes on
        // with the very next byte.
        std::array<uint8_t, 3> rest{};
        if (!ReadExactly(file, pos, rest.data(), rest.size()))
            return found;
        if (std::memcmp(rest.data(), "ata", 3) == 0) {
            std::array<uint8_t, 4> size{};
            if (!ReadExactly(file, pos + 3, size.data(), size.size()))
                return found;
            // Three letters and four size bytes lie between pos and the samples: with the "d" at
            // 36, pos is 37 and the data starts at 44.
            found.dataStart = pos + 7;
            found.dataSize = Le32(size.data());
            return found;
        }
        if (scanned > 90)
            return found;
    }
}

// Reads the format fields; the fault names the first field found wrong.
WavFault ReadFormat(ReadOnlyFile& file, const Chunks& chunks, WavFormat& format) {
    std::array<uint8_t, kExtensibleFormatBytes> fields{};
    // Either 40 or 16 bytes are read; a chunk of 18 bytes, for instance, gives its first 16.
    const int64_t wanted =
        chunks.formatBytes >= kExtensibleFormatBytes ? kExtensibleFormatBytes : kFormatFieldBytes;
    if (chunks.formatBytes < kFormatFieldBytes ||
        !ReadExactly(file, *chunks.formatStart, fields.data(), static_cast<size_t>(wanted)))
        return WavFault::NoFormat;
    format.formatTag = Le16(&fields[0]);
    format.channels = Le16(&fields[2]);
    if (format.channels != 1 && format.channels != 2)
        return WavFault::BadChannels;
    format.sampleRate = Le32(&fields[4]);
    format.blockAlign = Le16(&fields[12]);
    format.bitsPerSample = Le16(&fields[14]);
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return WavFault::BadBits;
    bool pcm = format.formatTag == kPcmTag;
    if (format.formatTag == kExtensibleTag && wanted == kExtensibleFormatBytes)
        pcm = Le16(&fields[24]) == kPcmTag;  // the sub-format GUID starts with the tag
    if (!pcm)
        return WavFault::NotPcm;
    if (format.sampleRate == 0)
        return WavFault::NoSampleRate;
    if (format.blockAlign != format.frameBytes())
        return WavFault::BadBlockAlign;
    return WavFault::None;
}

}  // namespace

WavReadResult ReadWavLayout(ReadOnlyFile& file) {
    WavReadResult result;
    const int64_t fileSize = file.size();
    if (fileSize < 0) {
        result.fault = WavFault::Unreadable;
        return result;
    }
    Chunks chunks = WalkChunks(file, fileSize);
    if (!chunks.formatStart || !chunks.dataStart) {
        Chunks scanned = ScanForChunks(file, fileSize);
        // The scan replaces the walk only when it found more: the data, or a format where the walk
        // had none. The result is taken whole, so offsets of the two searches are not mixed.
        if (scanned.formatStart && (scanned.dataStart || !chunks.formatStart)) {
            chunks = scanned;
            result.layout.foundByByteScan = true;
        }
    }
    if (!chunks.formatStart) {
        result.fault = WavFault::NoFormat;
        return result;
    }
    WavLayout& layout = result.layout;
    result.fault = ReadFormat(file, chunks, layout.format);
    if (result.fault != WavFault::None)
        return result;
    // Checked after the format, so a file with both troubles reports the format.
    if (!chunks.dataStart) {
        result.fault = WavFault::NoData;
        return result;
    }
    layout.dataStart = *chunks.dataStart;
    layout.declaredDataBytes = chunks.dataSize;
    const int64_t present = std::max<int64_t>(0, fileSize - layout.dataStart);
    // A cut-off file counts what is there: 1000 bytes declared and 600 present give 600.
    int64_t bytes = std::min(layout.declaredDataBytes, present);
    if (layout.declaredDataBytes == 0 && present > 0 &&
        !LooksLikeChunk(file, layout.dataStart, fileSize)) {
        bytes = present;  // the size was never written: a file still being recorded
    }
    layout.dataBytes = bytes;
    // Integer division drops an incomplete last frame: 1003 bytes at 4 per frame are 250 frames,
    // while dataBytes stays 1003.
    layout.frames = bytes / layout.format.frameBytes();
    return result;
}

}  // namespace virelo
