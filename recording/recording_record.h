#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace virelo {

// A recording file is a sequence of fixed-length records. Record 1 is the
// header; every later record holds one block of 512 samples per channel.
constexpr int kRecordSize = 4104;
constexpr int kFieldSize = 513;
constexpr int kFieldCount = 8;
constexpr int kBlockLength = 512;
constexpr int kChannelCount = 4;

// Field numbers (1-based) with a fixed role.
constexpr int kCommentField = 1;   // header: the comment
constexpr int kSettingsField = 2;  // header: the settings text
constexpr int kStampField = 6;     // data record: the stamp

using FieldBytes = std::span<uint8_t, kFieldSize>;
using ConstFieldBytes = std::span<const uint8_t, kFieldSize>;
// The 512 stored sample bytes of one channel in a data record.
using BlockBytes = std::span<const uint8_t, kBlockLength>;
// The same bytes held by value, as a signal carries them.
using SampleBlock = std::array<uint8_t, kBlockLength>;
// One sample of each channel, channels 1 to 4, each 0..255.
using ChannelSamples = std::array<int32_t, kChannelCount>;

// One record: eight fields of 513 bytes, text in Windows-1252. A new record
// is all spaces.
struct RecordingRecord {
    RecordingRecord() { bytes.fill(' '); }

    // Field number 1..8.
    FieldBytes field(int number);
    ConstFieldBytes field(int number) const;

    std::array<uint8_t, kRecordSize> bytes;
};

// The byte a sample is stored as: the value (clamped to 0..255) with 0, 9,
// 10, 26 and 255 replaced by 1, 8, 11, 27 and 254. Readers that normalise
// what they read apply it again, which leaves stored bytes unchanged.
uint8_t NormaliseSample(int value);

// The field that holds channel 1..4 in a data record: the ripple channel 1
// is in field 2 and the tide channel 2 in field 1; channels 3 and 4 are in
// fields 3 and 4.
int FieldOfChannel(int channel);

// Sample j (1..512) of channel 1..4, as the stored byte's value.
uint8_t GetSample(const RecordingRecord& record, int channel, int j);

// Stores value as sample j (1..512) of channel 1..4, normalised.
void PutSample(RecordingRecord& record, int channel, int j, int value);

// The 512 sample bytes (characters 1 to 512) of a channel.
BlockBytes ChannelBlock(const RecordingRecord& record, int channel);
// A copy of them.
SampleBlock CopyChannelBlock(const RecordingRecord& record, int channel);

void FillFieldWithSpaces(RecordingRecord& record, int field);

// Writes text (Windows-1252 bytes) into a field, cut to the field's length
// and padded with spaces.
void SetFieldText(RecordingRecord& record, int field, std::string_view text);

// The field's 513 bytes as they are stored.
std::string FieldText(const RecordingRecord& record, int field);

}  // namespace virelo
