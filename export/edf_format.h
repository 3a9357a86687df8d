#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"

namespace virelo {

// The pieces of an EDF+ file ("EDF+C", continuous, or "EDF+D" when the
// recording has gaps and each data record carries its own onset): a header of 256 bytes
// plus 256 per signal, in fixed-width ASCII fields padded with spaces, then
// data records holding, signal after signal, little-endian 16-bit samples.
// Our files carry the four channels and one "EDF Annotations" signal whose
// bytes hold time-stamped annotation lists (TALs).
constexpr int kEdfChannels = 4;
constexpr int kEdfSignals = kEdfChannels + 1;
constexpr int kEdfHeaderBytes = 256 * (kEdfSignals + 1);

// The channels' labels in signal order: channel 1 to 4.
inline constexpr std::string_view kEdfChannelLabels[kEdfChannels] = {"Increspatura 1", "Marea 1",
                                                                     "Increspatura 2", "Marea 2"};
inline constexpr std::string_view kEdfAnnotationsLabel = "EDF Annotations";

// Digital 0..256 maps onto physical 0..VoltRange volts, so a sample s reads
// as VoltRange / 256 × s volts, as the program shows it (stored bytes are 1
// to 254).
constexpr int kEdfDigitalMaximum = 256;

// Samples of each channel in one data record at most: the largest power of
// two up to 512 whose samples span at most one second (1 when one sample
// spans more). A power of two divides the 512 samples of each recording
// block, so the blocks fill whole data records: no sample is cut off or
// padded.
int EdfSamplesPerRecord(double samplesPerSecond);

// A number of microseconds as seconds, shortest decimal with "." (0, 0.64,
// 5.12, 1, 3600.5, 0.003333).
std::string SecondsText(int64_t us);

// The shortest decimal text that reads back as value, "." as decimal sign
// whatever the locale.
std::string DecimalText(double value);

// Printable ASCII for a header field: accented Latin letters lose their
// accents, other characters outside printable ASCII become '_'.
std::string EdfAscii(std::string_view utf8);

// The local recording identification: "Startdate DD-MMM-YYYY X X VX310"
// (administration code and technician unknown, the recorder as equipment)
// followed by the recording's comment in ASCII, cut to the field's 80
// characters.
std::string EdfRecordingField(const LocalDateTime& start, std::string_view commentUtf8);

// An annotation's text: each line break, tab or other control character
// becomes one space (TAL delimiters cannot occur), spaces trimmed at both
// ends. UTF-8 stays as it is.
std::string EdfAnnotationText(std::string_view utf8);

// The TAL that opens every data record: "+ONSET" 0x14 0x14 0x00.
std::string TimeKeepingTal(int64_t onsetUs);

// A TAL with one annotation: "+ONSET" 0x14 text 0x14 0x00.
std::string AnnotationTal(int64_t onsetUs, std::string_view text);
// With a duration: "+ONSET" 0x15 "DURATION" 0x14 text 0x14 0x00.
std::string AnnotationTal(int64_t onsetUs, int64_t durationUs, std::string_view text);

// What the header says.
struct EdfHeaderFields {
    LocalDateTime start;
    std::string commentUtf8;
    int64_t dataRecords = 0;
    int64_t recordDurationUs = 0;
    bool discontinuous = false;  // "EDF+D"
    int samplesPerRecord = 0;    // of each channel
    int annotationSamples = 0;   // 2-byte units of the annotations signal
    double voltRange = 6;
};

// The header, kEdfHeaderBytes long; nothing when a number does not fit its
// field.
std::optional<std::string> BuildEdfHeader(const EdfHeaderFields& fields);

}  // namespace virelo
