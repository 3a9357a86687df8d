// virelo-cli events RECORDING: the electrical events of a recording, as a
// CSV table; kept as event marks with --save; checked against the known
// events of the simulated source with --truth.

#include <cstdio>
#include <filesystem>

#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/chosen_store.h"
#include "cli/commands.h"
#include "common/program_folder.h"
#include "device/simulated_events.h"
#include "events/event_marks.h"
#include "events/event_table.h"
#include "events/event_truth.h"
#include "events/recording_event_scan.h"
#include "export/export_annotations.h"
#include "recording/recording_path.h"

namespace virelo::cli {
namespace {

// Takes the text only when all of it is a finite number. "4x" leaves used at 1 of 2 characters,
// "inf" parses but is not finite, and stod throws for words or values out of range; each of these
// ends as nullopt.
std::optional<double> Number(const std::string& text) {
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && std::isfinite(value))
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// "--threshold 4": four times the noise; "--threshold 0.03V" or "30mV": in
// volts.
Status ReadThreshold(std::string text, DetectorSettings& settings) {
    // Zero stands for "no unit given" and selects the multiple of the noise further down.
    double scale = 0;
    // Tested before the plain "V", since "30mV" ends in V too and would leave "30m", which is no
    // number. Here it leaves 30, and 30 * 1e-3 gives 0.03 volts.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "mV") == 0) {
        scale = 1e-3;
        text.resize(text.size() - 2);
    } else if (text.size() > 1 && text.back() == 'V') {
        scale = 1;
        text.pop_back();
    }
    const std::optional<double> value = Number(text);
    if (!value || *value <= 0)
        return Status::Failure(
            "--threshold vuole un multiplo del rumore (4) o dei volt (0.03V, 30mV)");
    // One field is written and the other keeps the value it came with.
    if (scale > 0)
        settings.thresholdVolts = *value * scale;
    else
        settings.thresholdNoise = *value;
    return {};
}

// An absent option leaves seconds as the caller set it, so the detector's own default stands. Zero
// is accepted, negative values are not.
Status ReadSeconds(const ParsedArguments& words, const char* option, double& seconds) {
    if (auto text = words.value(option)) {
        const std::optional<double> value = Number(*text);
        if (!value || *value < 0)
            return Status::Failure(std::string(option) + " vuole dei secondi, non '" + *text + "'");
        seconds = *value;
    }
    return {};
}

// "sim:SEED:events": the seed.
std::optional<uint64_t> TruthSeed(const std::string& text) {
    const std::string prefix = "sim:", suffix = ":events";
    // The length test asks for at least one character between prefix and suffix: "sim::events" has
    // 11, exactly 4 + 7, and is refused. It also keeps the subtractions below from wrapping
    // around.
    if (text.size() <= prefix.size() + suffix.size() || text.rfind(prefix, 0) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return std::nullopt;
    const std::string digits =
        text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    // Nineteen digits are the most that fit whatever they are: 9999999999999999999 is below the
    // 64-bit limit of 18446744073709551615, while twenty digits could pass it and make stoull
    // throw.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos ||
        digits.size() > 19)
        return std::nullopt;
    return std::stoull(digits);
}

}  // namespace

// Checks all the words first, then the output's name, and only then opens the recording and the
// database, so a mistyped call costs no scan. Bad words end through WronglyCalled, failed work
// through Fail. Marks are saved before any table or report is written.
int RunEvents(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args, {{"--channel", true},
                                                           {"--threshold", true},
                                                           {"--baseline", true},
                                                           {"--refractory", true},
                                                           {"--min-slope", true},
                                                           {"--csv", true},
                                                           {"--replace"},
                                                           {"--save"},
                                                           {"--truth", true}});
    if (!parsed)
        return WronglyCalled("events", parsed.message());
    const ParsedArguments& words = parsed.value();
    if (words.operands.size() != 1)
        return WronglyCalled("events", "events vuole una registrazione");
    const std::string& path = words.operands[0];
    DetectorSettings settings;
    // Left empty without --channel, which the comparison with the truth below takes as every
    // channel; otherwise it holds exactly one.
    std::vector<int> channels;
    if (auto channel = words.value("--channel")) {
        const std::optional<double> number = Number(*channel);
        // The range is tested before the cast, so the cast sees only values from 1 to 4. A
        // fraction is refused because 2.5 becomes 2 and no longer matches.
        if (!number || *number < 1 || *number > 4 || *number != static_cast<int>(*number))
            return WronglyCalled("events",
                                 "--channel vuole un canale da 1 a 4, non '" + *channel + "'");
        channels = {static_cast<int>(*number)};
    }
    if (auto threshold = words.value("--threshold")) {
        if (Status read = ReadThreshold(*threshold, settings); !read)
            return WronglyCalled("events", read.message());
    }
    for (const auto& [option, seconds] :
         {std::pair<const char*, double*>{"--baseline", &settings.baselineSeconds},
          {"--refractory", &settings.refractorySeconds}}) {
        if (Status read = ReadSeconds(words, option, *seconds); !read)
            return WronglyCalled("events", read.message());
    }
    if (auto slope = words.value("--min-slope")) {
        const std::optional<double> value = Number(*slope);
        if (!value || *value < 0)
            return WronglyCalled("events",
                                 "--min-slope vuole dei volt al secondo, non '" + *slope + "'");
        settings.minSlopeVoltsPerSecond = *value;
    }
    // Runs after every option has been read, so that it judges the settings as they will be used
    // together.
    if (auto problem = CheckDetectorSettings(settings))
        return WronglyCalled("events", *problem);
    std::optional<uint64_t> truthSeed;
    if (auto truth = words.value("--truth")) {
        truthSeed = TruthSeed(*truth);
        if (!truthSeed)
            return WronglyCalled("events",
                                 "--truth vuole la sorgente simulata con eventi, "
                                 "come sim:7:events, non '" +
                                     *truth + "'");
    }
    const std::optional<std::string> csv = words.value("--csv");
    const ReplacePolicy policy =
        words.has("--replace") ? ReplacePolicy::ReplaceExisting : ReplacePolicy::KeepExisting;
    // Refused here, before the scan and before --save can write marks. The same policy goes to
    // SaveEventsCsv, which applies it when the file is written.
    if (csv && !IsStandardStream(*csv) && policy == ReplacePolicy::KeepExisting && PathExists(*csv))
        return Fail(*csv + " esiste già: non viene sostituito senza --replace");

    // The gaps come from the database when there is one; only --save writes.
    ExportSource probe;
    // Opened ahead of the database, so a wrong path ends here. The probe also gives the sample
    // rate and length that the comparison with the truth needs.
    if (Status opened = probe.open(path); !opened)
        return Fail(opened.message());
    std::unique_ptr<AnnotationStore> db;
    // With --save a database that cannot be opened ends the command. Without it the failure is
    // passed over: db stays null and the scan runs with an empty list of gaps.
    if (Result<std::unique_ptr<AnnotationStore>> chosen =
            words.has("--save") ? ChosenStore() : ChosenStoreToRead();
        chosen) {
        db = std::move(chosen.value());
    } else if (words.has("--save")) {
        return Fail(chosen.message());
    }
    std::vector<RecordingGap> gaps;
    if (db) {
        Result<std::vector<RecordingGap>> stored = LoadRecordingGaps(*db, FileTitle(path));
        if (!stored)
            return Fail(stored.message());
        gaps = std::move(stored.value());
    }
    Result<std::vector<DetectedEvent>> events = DetectEvents(path, gaps, settings, channels);
    if (!events)
        return Fail(events.message());

    if (words.has("--save")) {
        if (Status saved = SaveEventMarks(*db, FileTitle(path), events.value()); !saved)
            return Fail(saved.message());
    }
    // Without --csv the table goes to standard output, unless --truth is given, whose report then
    // stands alone. With "--csv -" the table is printed even with --truth, and the report follows
    // it. With a file name, only the counts or the report are printed.
    const bool csvToStandardOutput = !csv ? !truthSeed : IsStandardStream(*csv);
    if (csv && !IsStandardStream(*csv)) {
        if (Status saved = SaveEventsCsv(*csv, events.value(), policy); !saved)
            return Fail(saved.message());
    }
    if (csvToStandardOutput) {
        const std::string text = EventsCsv(events.value());
        std::fwrite(text.data(), 1, text.size(), stdout);
    } else if (!truthSeed) {
        std::printf("%s", EventCountsText(CountEvents(events.value())).c_str());
    }
    if (truthSeed) {
        const double rate = probe.timing().samplesPerSecond;
        const double seconds = static_cast<double>(probe.totalSamples()) / rate;
        std::vector<vx310::SimulatedEvent> known;
        for (const vx310::SimulatedEvent& event :
             vx310::SimulatedEventSchedule(*truthSeed, seconds)) {
            // Only what the recording holds whole, on the channels examined.
            const bool examined = channels.empty() || channels.front() == event.channel;
            // An event that runs past the end is left out, so that it is not expected of the
            // detector: in 10 seconds of recording, one that starts at 9.8 and lasts 0.5 would end
            // at 10.3. Comparing with the front channel is enough, as the list never holds more
            // than one.
            if (examined && event.onsetSeconds + event.lengthSeconds() <= seconds)
                known.push_back(event);
        }
        const TruthComparison comparison =
            CompareWithTruth(events.value(), known, settings.voltRange);
        std::printf("%s", TruthReport(comparison, rate).c_str());
    }
    return kDone;
}

}  // namespace virelo::cli
