/*
 * Builds the 44-byte header of a WAV file and can rewrite its two size fields in place from the
 * file's length. Both paths store numbers byte by byte through the same little-endian helper, so
 * the result does not depend on the machine's own byte order.
 */
#include "recording/wav_header.h"

#include <cstring>

#include "recording/file_io.h"

namespace virelo {
namespace {

void PutLittleEndian32(uint8_t* at, uint32_t value) {
    // Lowest byte first: 8000, which is 0x1F40, becomes 40 1F 00 00.
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

void PutLittleEndian16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

WavHeader MakeWavHeader(uint32_t riffSize, uint32_t dataSize) {
    constexpr uint16_t kPcm = 1, kChannels = 1, kBlockAlign = 1, kBitsPerSample = 8;
    constexpr uint32_t kFormatChunkSize = 16;
    WavHeader header{};
    std::memcpy(&header[0], "RIFF", 4);
    PutLittleEndian32(&header[kWavRiffSizeOffset], riffSize);
    std::memcpy(&header[8], "WAVE", 4);
    std::memcpy(&header[12], "fmt ", 4);
    PutLittleEndian32(&header[16], kFormatChunkSize);
    PutLittleEndian16(&header[20], kPcm);
    PutLittleEndian16(&header[22], kChannels);
    PutLittleEndian32(&header[24], kWavSampleRate);
    PutLittleEndian32(&header[28], kWavSampleRate * kBlockAlign);
    PutLittleEndian16(&header[32], kBlockAlign);
    PutLittleEndian16(&header[34], kBitsPerSample);
    std::memcpy(&header[36], "data", 4);
    PutLittleEndian32(&header[kWavDataSizeOffset], dataSize);
    return header;
}

uint32_t WavSizeField(int64_t value) {
    if (value < 0)
        return 0;
    if (value > int64_t{0xFFFFFFFF})
        return 0xFFFFFFFF;
    return static_cast<uint32_t>(value);
}

Status WriteWavSizes(int fd, int64_t fileLength, const std::string& path) {
    uint8_t riffSize[4], dataSize[4];
    // A file of 8044 bytes gets 8036 here, as the RIFF size leaves out the tag and the size field
    // before it, and 8000 below. A file of 20 bytes gets 12 and 0, because WavSizeField stops the
    // negative data size from wrapping to a huge one.
    PutLittleEndian32(riffSize, WavSizeField(fileLength - 8));
    PutLittleEndian32(dataSize, WavSizeField(fileLength - static_cast<int64_t>(kWavHeaderSize)));
    Status status = WriteAllAt(fd, riffSize, sizeof riffSize, kWavRiffSizeOffset, path);
    if (!status.ok())
        return status;
    return WriteAllAt(fd, dataSize, sizeof dataSize, kWavDataSizeOffset, path);
}

}  // namespace virelo
