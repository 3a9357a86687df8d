/*
 * Builds the text pieces of an EDF+ file: the fixed-width ASCII header and the time-stamped
 * annotation lists (TALs) inside the data records. BuildEdfHeader() appends fields strictly in the
 * format's order, and a number too long for its field makes it return nothing. Times are whole
 * microseconds until SecondsText() writes them, for the header's duration and the TALs alike.
 * Header text goes through EdfAscii(), while annotations stay UTF-8 and must go through
 * EdfAnnotationText() before they are put into a TAL.
 */
#include "export/edf_format.h"

#include <charconv>
#include <cstdio>

#include "recording/recording_timing.h"

namespace virelo {
namespace {

constexpr int64_t kSecondUs = 1'000'000;
// Has to be a power of two, since EdfSamplesPerRecord() reaches it by doubling and would overshoot
// any other limit.
constexpr int kMaxSamplesPerRecord = 512;

// Latin-1 letters U+00C0..U+00FF without their accents.
constexpr std::string_view kLatin1Folded =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
// One character for each code point, so codePoint - 0xC0 is a valid index.
static_assert(kLatin1Folded.size() == 64);

constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// One header field: text cut or padded with spaces to width.
void PutField(std::string& header, std::string_view text, size_t width) {
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    header += field;
}

// A whole number in a field of width; false when it does not fit.
bool PutNumber(std::string& header, int64_t value, size_t width) {
    std::string text = std::to_string(value);
    // Cutting a number would turn it into another one: 123456789 in 8 places would read 12345678.
    if (text.size() > width)
        return false;
    PutField(header, text, width);
    return true;
}

// Pads but does not cut, so a year must be reduced to its last two digits first.
std::string TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// The start date field "dd.mm.yy". Years 1985 to 2084 have two digits;
// after 2084 the standard writes "yy" and leaves the year to the recording
// field.
std::string StartDateField(const LocalDateTime& start) {
    std::string year = start.year > 2084 ? "yy" : TwoDigits(start.year % 100);
    return TwoDigits(start.day) + "." + TwoDigits(start.month) + "." + year;
}

std::string StartTimeField(const LocalDateTime& start) {
    return TwoDigits(start.hour) + "." + TwoDigits(start.minute) + "." + TwoDigits(start.second);
}

}  // namespace

int EdfSamplesPerRecord(double samplesPerSecond) {
    int samples = 1;
    while (samples < kMaxSamplesPerRecord && 2 * samples <= samplesPerSecond)
        samples *= 2;
    return samples;
}

std::string SecondsText(int64_t us) {
    // The sign is written apart, because the whole part of -0.5 s is 0 and would lose it.
    std::string text = us < 0 ? "-" : "";
    const int64_t magnitude = us < 0 ? -us : us;
    text += std::to_string(magnitude / kSecondUs);
    int64_t fraction = magnitude % kSecondUs;
    if (fraction != 0) {
        // Adding a second keeps the leading zeros: 5000 becomes 1005000, then "005000", then
        // "005", so the text is 0.005. Whole seconds get no decimal point.
        std::string digits = std::to_string(fraction + kSecondUs).substr(1);  // six digits
        digits.erase(digits.find_last_not_of('0') + 1);
        text += "." + digits;
    }
    return text;
}

std::string DecimalText(double value) {
    char text[32];
    // to_chars ignores the locale and gives the shortest text that reads back as the same value:
    // 2.5 gives "2.5", 5.0 gives "5".
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? std::string(text, end) : std::string("0");
}

std::string EdfAscii(std::string_view utf8) {
    std::string ascii;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            ascii += (lead >= 0x20 && lead < 0x7F) ? static_cast<char>(lead) : '_';
            ++i;
            continue;
        }
        // The lead byte gives the character's length, so a longer character becomes a single "_".
        // A stray continuation byte counts as 1, which keeps the loop moving.
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        char folded = '_';
        if (length == 2 && i + 1 < utf8.size()) {
            // For é, bytes C3 A9, this gives 0xE9, entry 41 of the table: "e".
            const unsigned codePoint =
                ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            if (codePoint >= 0xC0 && codePoint <= 0xFF)
                folded = kLatin1Folded[codePoint - 0xC0];
        }
        ascii += folded;
        i += length;
    }
    return ascii;
}

std::string EdfRecordingField(const LocalDateTime& start, std::string_view commentUtf8) {
    // The month index wraps, so it stays inside the table even for month 0; January gives 0 and
    // December 11.
    std::string field = "Startdate " + TwoDigits(start.day) + "-" +
                        kMonths[(start.month + 11) % 12] + "-" + std::to_string(start.year) +
                        " X X VX310";
    std::string comment = EdfAscii(commentUtf8);
    if (!comment.empty())
        field += " " + comment;
    // With a four-digit year the fixed part and the space take 32 characters, which leaves 48 for
    // the comment. All of it is ASCII, so the cut cannot split a character.
    return field.substr(0, 80);
}

std::string EdfAnnotationText(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
            continue;  // CR LF is one line break
        // Bytes 0x14, 0x15 and 0 are the TAL's own delimiters and would end the text early if left
        // in. Bytes from 0x80 up pass unchanged, so UTF-8 survives.
        text += (c < 0x20 || c == 0x7F) ? ' ' : static_cast<char>(c);
    }
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The empty text between the two 0x14 bytes marks this as the data record's own start time; it has
// to be the first TAL in the record.
std::string TimeKeepingTal(int64_t onsetUs) {
    std::string tal = "+" + SecondsText(onsetUs);
    tal += '\x14';
    tal += '\x14';
    // Appended as a char: the literal "\0" would add nothing, as it reads as an empty C string.
    tal += '\0';
    return tal;
}

// At 2.56 s, "Mark" gives +2.56, 0x14, Mark, 0x14, 0: 12 bytes.
std::string AnnotationTal(int64_t onsetUs, std::string_view text) {
    std::string tal = "+" + SecondsText(onsetUs);
    tal += '\x14';
    tal += text;
    tal += '\x14';
    tal += '\0';
    return tal;
}

std::string AnnotationTal(int64_t onsetUs, int64_t durationUs, std::string_view text) {
    std::string tal = "+" + SecondsText(onsetUs);
    // 0x15 introduces the duration, which has no sign, unlike the onset.
    tal += '\x15';
    tal += SecondsText(durationUs);
    tal += '\x14';
    tal += text;
    tal += '\x14';
    tal += '\0';
    return tal;
}

std::optional<std::string> BuildEdfHeader(const EdfHeaderFields& fields) {
    const std::string duration = SecondsText(fields.recordDurationUs);
    const std::string voltText = DecimalText(fields.voltRange);
    // "0.666667" just fits in 8 characters, "14.285714" does not. The negated comparison also
    // turns down a NaN range.
    if (duration.size() > 8 || voltText.size() > 8 || !(fields.voltRange > 0))
        return std::nullopt;

    std::string header;
    // The fixed fields add up to 256 bytes and each signal's fields to another 256.
    header.reserve(kEdfHeaderBytes);
    PutField(header, "0", 8);
    PutField(header, "X X X X", 80);  // patient code, sex, birth date, name: unknown
    PutField(header, EdfRecordingField(fields.start, fields.commentUtf8), 80);
    PutField(header, StartDateField(fields.start), 8);
    PutField(header, StartTimeField(fields.start), 8);
    PutNumber(header, kEdfHeaderBytes, 8);
    // EDF+D tells readers to take each record's onset from its time-keeping TAL instead of
    // assuming that records follow without a break.
    PutField(header, fields.discontinuous ? "EDF+D" : "EDF+C", 44);
    if (!PutNumber(header, fields.dataRecords, 8))
        return std::nullopt;
    PutField(header, duration, 8);
    PutNumber(header, kEdfSignals, 4);

    // Each field for all signals before the next field.
    for (std::string_view label : kEdfChannelLabels)
        PutField(header, label, 16);
    // The annotations signal comes last in each group of fields, the same order in which the data
    // records hold the signals.
    PutField(header, kEdfAnnotationsLabel, 16);
    for (int s = 0; s < kEdfSignals; ++s)
        PutField(header, "", 80);  // transducer type
    for (int s = 0; s < kEdfChannels; ++s)
        PutField(header, "V", 8);
    PutField(header, "", 8);
    for (int s = 0; s < kEdfChannels; ++s)
        PutField(header, "0", 8);  // physical minimum
    PutField(header, "-1", 8);
    for (int s = 0; s < kEdfChannels; ++s)
        PutField(header, voltText, 8);  // physical maximum
    PutField(header, "1", 8);
    for (int s = 0; s < kEdfChannels; ++s)
        PutField(header, "0", 8);  // digital minimum
    PutField(header, "-32768", 8);
    // Together with the physical maximum this sets the scale: with a range of 5 V and a digital
    // maximum of 256, byte 128 reads as 2.5 V.
    for (int s = 0; s < kEdfChannels; ++s)
        PutNumber(header, kEdfDigitalMaximum, 8);
    PutField(header, "32767", 8);
    for (int s = 0; s < kEdfSignals; ++s)
        PutField(header, "", 80);  // prefiltering
    for (int s = 0; s < kEdfChannels; ++s) {
        if (!PutNumber(header, fields.samplesPerRecord, 8))
            return std::nullopt;
    }
    if (!PutNumber(header, fields.annotationSamples, 8))
        return std::nullopt;
    for (int s = 0; s < kEdfSignals; ++s)
        PutField(header, "", 32);  // reserved
    return header;
}

}  // namespace virelo
