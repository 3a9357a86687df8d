/*
 * Parses the times and rates written in a recording, at strict fixed positions, so that malformed
 * text yields nothing instead of a wrong value. ParseWithSeparator serves both date forms, with a
 * space for the header and a dash for the stamps. ParseRecordingTiming cuts the settings text into
 * a date and a rate and passes them to the two parsers above it. No state is kept between calls.
 */
#include "recording/recording_timing.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <string>

#include "common/sample_frame.h"
#include "recording/recording_header.h"

namespace virelo {
namespace {

// The longest sample period accepted: a day. A slower rate is no recording
// the program could have made.
constexpr double kLongestPeriodMs = 24.0 * 3600 * 1000;

std::optional<int> Digits(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size())
        return std::nullopt;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// "dd/mm/yyyy" followed by separator and "hh:mm:ss".
std::optional<LocalDateTime> ParseWithSeparator(std::string_view text, char separator) {
    // The length is tested first because it makes the indexing after it valid.
    if (text.size() != 19 || text[2] != '/' || text[5] != '/' || text[10] != separator ||
        text[13] != ':' || text[16] != ':') {
        return std::nullopt;
    }
    auto day = Digits(text, 0, 2);
    auto month = Digits(text, 3, 2);
    auto year = Digits(text, 6, 4);
    auto hour = Digits(text, 11, 2);
    auto minute = Digits(text, 14, 2);
    auto second = Digits(text, 17, 2);
    if (!day || !month || !year || !hour || !minute || !second)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(*month)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // ok() refuses dates the calendar lacks, such as 31/04, or 29/02 outside a leap year.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    return LocalDateTime{*year, *month, *day, *hour, *minute, *second};
}

}  // namespace

std::optional<LocalDateTime> ParseDateTime(std::string_view text) {
    return ParseWithSeparator(text, ' ');
}

std::optional<double> ParseSamplesPerSecond(std::string_view text) {
    text = TrimSpaces(text);
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    std::string plain;
    bool separator = false;
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            plain += c;
        } else if ((c == '.' || c == ',') && !separator) {
            // The first "," or "." becomes "." and a second one is refused: "12,5" is read as
            // 12.5, while "1.000,5" gives nothing.
            separator = true;
            plain += '.';
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    // from_chars reads "." whatever the locale.
    double rate = 0;
    auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), rate);
    // from_chars can stop early, so the end is checked to make sure all the text was used. The
    // period limit makes one sample a day the slowest rate accepted.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(rate) ||
        rate <= 0 || 1000.0 / rate > kLongestPeriodMs)
        return std::nullopt;
    return rate;
}

std::optional<RecordingTiming> ParseRecordingTiming(std::string_view settingsText) {
    settingsText = TrimSpaces(settingsText);
    if (settingsText.size() < 20 || settingsText[19] != ':')
        return std::nullopt;
    auto start = ParseDateTime(settingsText.substr(0, 19));
    if (!start)
        return std::nullopt;
    std::string_view rest = settingsText.substr(20);
    // In "15/12/2026 00:00:00:100:..." the rate text is "100". Without another colon, find returns
    // npos and the rest of the text is taken as the rate.
    auto rate = ParseSamplesPerSecond(rest.substr(0, rest.find(':')));
    if (!rate)
        return std::nullopt;
    RecordingTiming timing;
    timing.start = *start;
    timing.samplesPerSecond = *rate;
    return timing;
}

std::optional<LocalDateTime> ReadStampDateTime(const RecordingRecord& record) {
    const std::string stamp = FieldText(record, kStampField);
    // FieldText returns 513 bytes, so substr stays in range; a field of spaces fails the
    // punctuation checks and gives nothing.
    return ParseWithSeparator(std::string_view(stamp).substr(1, 19), '-');
}

}  // namespace virelo
