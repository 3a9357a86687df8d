/*
 * Gives access to one record's flat bytes by field and by channel. Sample access turns the channel
 * into a field with FieldOfChannel and then goes through field(), which hands out a view into the
 * record, not a copy. PutSample normalises on the way in, while GetSample and the block functions
 * return bytes as stored. Ranges are checked by assert alone, so a build with NDEBUG does not
 * check them.
 */
#include "recording/recording_record.h"

#include <algorithm>
#include <cassert>

namespace virelo {

FieldBytes RecordingRecord::field(int number) {
    assert(number >= 1 && number <= kFieldCount);
    // Field 8 starts at byte 7 * 513 = 3591 and ends at 4104, exactly the record's size, so a
    // number above 8 would reach past the array.
    return FieldBytes(bytes.data() + static_cast<size_t>((number - 1) * kFieldSize), kFieldSize);
}

ConstFieldBytes RecordingRecord::field(int number) const {
    assert(number >= 1 && number <= kFieldCount);
    return ConstFieldBytes(bytes.data() + static_cast<size_t>((number - 1) * kFieldSize),
                           kFieldSize);
}

uint8_t NormaliseSample(int value) {
    const int clamped = std::clamp(value, 0, 255);
    switch (clamped) {
        case 0:
            return 1;
        case 9:
            return 8;
        case 10:
            return 11;
        case 26:
            return 27;
        case 255:
            return 254;
        default:
            return static_cast<uint8_t>(clamped);
    }
}

int FieldOfChannel(int channel) {
    assert(channel >= 1 && channel <= kChannelCount);
    constexpr int kFields[kChannelCount] = {2, 1, 3, 4};
    return kFields[channel - 1];
}

uint8_t GetSample(const RecordingRecord& record, int channel, int j) {
    assert(j >= 1 && j <= kBlockLength);
    return record.field(FieldOfChannel(channel))[static_cast<size_t>(j - 1)];
}

void PutSample(RecordingRecord& record, int channel, int j, int value) {
    assert(j >= 1 && j <= kBlockLength);
    record.field(FieldOfChannel(channel))[static_cast<size_t>(j - 1)] = NormaliseSample(value);
}

BlockBytes ChannelBlock(const RecordingRecord& record, int channel) {
    // Byte 513 of the field is no sample and is left out. The view points into record and must not
    // outlive it.
    return record.field(FieldOfChannel(channel)).first<kBlockLength>();
}

SampleBlock CopyChannelBlock(const RecordingRecord& record, int channel) {
    SampleBlock copy;
    std::ranges::copy(ChannelBlock(record, channel), copy.begin());
    return copy;
}

void FillFieldWithSpaces(RecordingRecord& record, int field) {
    std::ranges::fill(record.field(field), static_cast<uint8_t>(' '));
}

void SetFieldText(RecordingRecord& record, int field, std::string_view text) {
    FieldBytes bytes = record.field(field);
    // Empty text gives length 0, and the fill below then blanks the whole field, so no old bytes
    // stay behind.
    size_t length = std::min(text.size(), bytes.size());
    std::copy_n(reinterpret_cast<const uint8_t*>(text.data()), length, bytes.begin());
    std::fill(bytes.begin() + static_cast<ptrdiff_t>(length), bytes.end(),
              static_cast<uint8_t>(' '));
}

std::string FieldText(const RecordingRecord& record, int field) {
    ConstFieldBytes bytes = record.field(field);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace virelo
