/*
 * Turns detected events into CSV text and back, and counts them by channel and kind. Reading
 * mirrors writing: the header constant that opens the text is required on the first line, and one
 * unreadable line fails the whole read, so a caller gets a complete list or none. Saving builds
 * the whole text in memory before writing it. The functions share no state.
 */
#include "events/event_table.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "export/edf_format.h"
#include "recording/output_file.h"

namespace virelo {
namespace {

constexpr const char* kHeader = "channel,kind,onset_s,peak_s,amplitude_V,rise_s,half_width_s";

// value with at most `decimals` decimals, trailing zeros dropped.
std::string Number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string number = text;
    // The test for a point keeps whole numbers intact: without it "100" at 0 decimals would shrink
    // to "1". With 6 decimals, 0.120000 becomes "0.12" and 2.000000 becomes "2".
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0')
            number.pop_back();
        if (number.back() == '.')
            number.pop_back();
    }
    // A tiny negative such as -0.0000001 prints as "-0.000000" and is stripped to "-0", which is
    // written as "0".
    return number == "-0" ? "0" : number;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    // getline yields no field after a closing comma, so "a,b," would give two fields; the third,
    // empty one is added here.
    if (!line.empty() && line.back() == ',')
        fields.emplace_back();
    return fields;
}

std::optional<double> ParseNumber(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The number must take up the whole field, so "1.5x" is refused; isfinite refuses "inf", "nan"
    // and values too large for a double.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace

std::string EventsCsv(const std::vector<DetectedEvent>& events) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const DetectedEvent& event : events) {
        text += std::to_string(event.channel);
        text += ',';
        text += EventKindKey(event.kind);
        text += ',' + DecimalText(event.onsetSeconds);
        text += ',' + DecimalText(event.peakSeconds);
        text += ',' + Number(event.amplitudeVolts, 6);
        text += ',' + Number(event.riseSeconds, 4);
        text += ',' + Number(event.halfWidthSeconds, 4);
        text += "\r\n";
    }
    return text;
}

Result<std::vector<DetectedEvent>> ReadEventsCsv(const std::string& text) {
    std::vector<DetectedEvent> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Header and blank lines are counted too, so the number in an error message is the line's
        // place in the file.
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (number == 1) {
            if (line != kHeader)
                return Status::Failure("Non è un file di eventi: manca l'intestazione");
            continue;
        }
        if (line.empty())
            continue;
        const auto fields = SplitFields(line);
        // The field count is checked first, which makes the indexes up to 6 used below valid.
        const auto kind = fields.size() == 7 ? EventKindFromKey(fields[1]) : std::nullopt;
        std::optional<double> values[6];
        bool read = kind.has_value();
        for (int i = 0; read && i < 6; ++i) {
            // Field 1 holds the kind, so value 0 comes from field 0 and values 1 to 5 from fields
            // 2 to 6.
            values[i] = ParseNumber(fields[static_cast<size_t>(i == 0 ? 0 : i + 1)]);
            read = values[i].has_value();
        }
        // read is tested first so that no empty value is dereferenced. The channel must be whole
        // and from 1 to 4: 2.5 and 5 both fail.
        if (!read || *values[0] < 1 || *values[0] > 4 || *values[0] != std::floor(*values[0]))
            return Status::Failure("Riga " + std::to_string(number) + " non leggibile");
        DetectedEvent event;
        event.channel = static_cast<int>(*values[0]);
        event.kind = *kind;
        event.onsetSeconds = *values[1];
        event.peakSeconds = *values[2];
        event.amplitudeVolts = *values[3];
        event.riseSeconds = *values[4];
        event.halfWidthSeconds = *values[5];
        events.push_back(event);
    }
    if (number == 0)
        return Status::Failure("Non è un file di eventi: è vuoto");
    return events;
}

Status SaveEventsCsv(const std::string& path, const std::vector<DetectedEvent>& events,
                     ReplacePolicy policy) {
    OutputFile file;
    if (Status created = file.create(path); !created)
        return created;
    const std::string text = EventsCsv(events);
    // A failed write returns before publish, the step that gives the file its name.
    if (Status written = WriteAllAt(file.fd(), text.data(), text.size(), 0, path); !written)
        return written;
    return file.publish(policy);
}

EventCounts CountEvents(const std::vector<DetectedEvent>& events) {
    EventCounts counts{};
    for (const DetectedEvent& event : events) {
        // Channels outside 1 to 4 are left out, so the counts can add up to less than the number
        // of events.
        if (event.channel >= 1 && event.channel <= 4)
            ++counts[static_cast<size_t>(event.channel - 1)][event.kind == EventKind::Fast ? 0 : 1];
    }
    return counts;
}

std::string EventCountsText(const EventCounts& counts) {
    std::string text;
    for (size_t c = 0; c < counts.size(); ++c) {
        const int fast = counts[c][0];
        const int slow = counts[c][1];
        if (fast + slow == 0)
            continue;
        // The singular is for exactly 1; 0 takes the plural, as in "canale 2: 1 rapido, 0 lenti".
        text += "canale " + std::to_string(c + 1) + ": " + std::to_string(fast) +
                (fast == 1 ? " rapido, " : " rapidi, ") + std::to_string(slow) +
                (slow == 1 ? " lento" : " lenti") + "\n";
    }
    return text.empty() ? "nessun evento\n" : text;
}

}  // namespace virelo
