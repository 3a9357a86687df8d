#pragma once

#include <functional>
#include <string>

#include "recording/recording_record.h"

namespace virelo::testing {

// Writes a recording file byte by byte, as a test wants it: a header, then
// `records` data records whose stored bytes come from byteAt(record, channel,
// j) (any byte, even those the recorder never writes) and whose stamp time
// is 10:00:00 plus five seconds per record.
void WriteRecordingFixture(const std::string& path, int dataRecords,
                           const std::function<uint8_t(int record, int channel, int j)>& byteAt);

// The byte the fixtures use by default: the record number in channel 1,
// the position within the record in channel 2 (modulo 251), fixed values in
// channels 3 and 4.
uint8_t DefaultFixtureByte(int record, int channel, int j);

}  // namespace virelo::testing
