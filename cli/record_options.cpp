/*
 * Turns the words after "record", or a settings file of "key = value" lines, into one
 * RecordOptions. Both routes pass their shared values through the same setters, which write to the
 * options only when the text is acceptable, and both finish with CheckComplete once the path is
 * known. ParseRecordOptions is the entry for the command line; given --settings it hands the work
 * over to ReadRecorderSettings. The first failure ends the parsing, and its message goes back in
 * the Result.
 */
#include "cli/record_options.h"

#include <fstream>
#include <map>

#include "acquisition/recorder_status.h"
#include "cli/arguments.h"
#include "recording/recording_series.h"

namespace virelo::cli {
namespace {

// Trailing text is refused, as the characters used must make up the whole length: "90s" uses 2 of
// 3. Zero, negative numbers and "nan" fail the comparison; text that stod throws on gives an empty
// result.
std::optional<double> PositiveNumber(const std::string& text) {
    try {
        size_t used = 0;
        double value = std::stod(text, &used);
        if (used == text.size() && value > 0)
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    // For "  a b " first is 2 and the last kept character is at 4, so 4 - 2 + 1 = 3 characters
    // stay: "a b". Having the carriage return in the set lets files with CRLF line ends read the
    // same.
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The named values every source of options shares, checked the same way.
Status SetSeconds(RecordOptions& options, const std::string& text) {
    const std::optional<double> seconds = PositiveNumber(text);
    if (!seconds)
        return Status::Failure("--seconds vuole un numero di secondi sopra 0, non '" + text + "'");
    options.seconds = *seconds;
    return {};
}

Status SetRate(RecordOptions& options, const std::string& text) {
    const std::optional<double> perSecond = PositiveNumber(text);
    if (!perSecond || *perSecond > 1000)
        return Status::Failure("--rate vuole i campioni al secondo da 1 a 1000, non '" + text +
                               "'");
    // Kept both ways: RunRecord puts the text as typed in the recording's settings and the
    // published status, and calculates with the number.
    options.rate = text;
    options.samplesPerSecond = *perSecond;
    return {};
}

Status SetSplit(RecordOptions& options, const std::string& text) {
    const std::optional<int64_t> period = ParseSplitPeriod(text);
    if (!period) {
        return Status::Failure("--split vuole hour, day o una durata come 90s, 10m, 6h, non '" +
                               text + "'");
    }
    options.splitSeconds = *period;
    return {};
}

Status SetRecorder(RecordOptions& options, const std::string& text) {
    if (!IsRecorderName(text)) {
        return Status::Failure(
            "il nome del registratore va da 1 a 32 lettere, cifre, - o _, non '" + text + "'");
    }
    options.recorder = text;
    return {};
}

Status SetDiskMargin(RecordOptions& options, const std::string& text) {
    const std::optional<double> minutes = PositiveNumber(text);
    if (!minutes || *minutes > 24 * 60)
        return Status::Failure("--disk-margin vuole i minuti, da 1 a 1440, non '" + text + "'");
    // Fractions of a minute count: 1.5 becomes 90 seconds.
    options.diskMarginSeconds = static_cast<int64_t>(*minutes * 60);
    return {};
}

Status CheckComplete(const RecordOptions& options) {
    if (!options.seconds && !options.splitSeconds)
        return Status::Failure("record vuole la durata: --seconds N");
    if (options.splitSeconds) {
        // The series is built here only to see that it can be: RunRecord takes .value() of the
        // same call without testing it, and relies on this check.
        if (auto series = RecordingSeries::Named(options.path, *options.splitSeconds); !series)
            return series.status();
    }
    return {};
}

}  // namespace

Result<RecordOptions> ParseRecordOptions(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args, {{"--seconds", true},
                                                           {"--rate", true},
                                                           {"--comment", true},
                                                           {"--wav"},
                                                           {"--split", true},
                                                           {"--recorder", true},
                                                           {"--source", true},
                                                           {"--disk-margin", true},
                                                           {"--settings", true}});
    if (!parsed)
        return parsed.status();
    const ParsedArguments& words = parsed.value();
    if (std::optional<std::string> settings = words.value("--settings")) {
        // --settings itself counts as one option, so a size above 1 means another was given beside
        // it. The file replaces the command line's options and is not merged with them.
        if (!words.operands.empty() || words.options.size() > 1)
            return Status::Failure("--settings vuole il solo file delle impostazioni");
        return ReadRecorderSettings(*settings);
    }
    if (words.operands.size() != 1)
        return Status::Failure("record vuole un solo file da creare");
    RecordOptions options;
    options.path = words.operands[0];
    using Setter = Status (*)(RecordOptions&, const std::string&);
    const std::pair<const char*, Setter> setters[] = {
        {"--seconds", SetSeconds},
        {"--rate", SetRate},
        {"--split", SetSplit},
        {"--recorder", SetRecorder},
        {"--disk-margin", SetDiskMargin},
    };
    for (const auto& [option, set] : setters) {
        if (std::optional<std::string> value = words.value(option)) {
            if (Status status = set(options, *value); !status)
                return status;
        }
    }
    options.comment = words.value("--comment").value_or("");
    // Empty stands for not given: RunRecord then leaves VX310E_SOURCE as it is.
    options.source = words.value("--source").value_or("");
    options.wav = words.has("--wav");
    if (Status complete = CheckComplete(options); !complete)
        return complete;
    return options;
}

Result<RecordOptions> ReadRecorderSettings(const std::string& path) {
    std::ifstream file(path);
    if (!file)
        return Status::Failure("il file delle impostazioni " + path + " non si apre");
    std::map<std::string, std::string> values;
    std::string line;
    // number goes up on skipped lines too, so the message gives the line's real place in the file.
    for (int number = 1; std::getline(file, line); ++number) {
        line = Trimmed(line);
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first = divides: "comment = a=b" gives the value "a=b". A key written twice
        // keeps its last value.
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            return Status::Failure(path + ", riga " + std::to_string(number) +
                                   ": una impostazione si scrive chiave = valore");
        }
        values[Trimmed(line.substr(0, equals))] = Trimmed(line.substr(equals + 1));
    }
    RecordOptions options;
    using Setter = Status (*)(RecordOptions&, const std::string&);
    const std::pair<const char*, Setter> setters[] = {
        {"seconds", SetSeconds},
        {"rate", SetRate},
        {"split", SetSplit},
        {"recorder", SetRecorder},
        {"disk-margin", SetDiskMargin},
    };
    for (const auto& [key, set] : setters) {
        if (auto found = values.find(key); found != values.end()) {
            if (Status status = set(options, found->second); !status)
                return Status::Failure(path + ": " + status.message());
            // Known keys are taken out as they are used, so that only unknown ones remain for the
            // test further down. The erase comes after the last use of found, which it
            // invalidates.
            values.erase(found);
        }
    }
    // A missing key and a key with nothing after the = both give an empty string.
    auto take = [&](const char* key) {
        std::string value;
        if (auto found = values.find(key); found != values.end()) {
            value = found->second;
            values.erase(found);
        }
        return value;
    };
    const std::string folder = take("folder");
    options.source = take("source");
    options.comment = take("comment");
    const std::string wav = take("wav");
    if (wav != "" && wav != "yes" && wav != "no")
        return Status::Failure(path + ": wav vuole yes o no, non '" + wav + "'");
    options.wav = wav == "yes";
    // This has to follow the reading of every known key: a new setting must be taken out of values
    // above this line, or it is refused as unknown. Of several unknown keys, the message names the
    // first in the map's sorted order.
    if (!values.empty())
        return Status::Failure(path + ": impostazione sconosciuta '" + values.begin()->first + "'");
    if (folder.empty())
        return Status::Failure(path + ": manca folder, la cartella delle registrazioni");
    if (options.recorder.empty()) {
        // The recorder a file serra.conf is for: serra (the service's
        // instance).
        std::string name = path.substr(path.rfind('/') + 1);
        // Cut at the first dot, or kept whole without one. For a path without a slash, rfind gives
        // npos and npos + 1 is 0, so the name starts at the beginning.
        name = name.substr(0, name.find('.'));
        if (Status named = SetRecorder(options, name); !named)
            return Status::Failure(path + ": " + named.message());
    }
    // Folder /data and recorder serra give /data/serra. The path is set before CheckComplete,
    // which tries to build the series from it.
    options.path = folder + "/" + options.recorder;
    if (Status complete = CheckComplete(options); !complete)
        return Status::Failure(path + ": " + complete.message());
    return options;
}

}  // namespace virelo::cli
