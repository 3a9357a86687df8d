// virelo-cli overview RECORDING OUT.png|OUT.svg: the day-folded overview of
// a recording or of its whole series, drawn as the window draws it.

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/chosen_store.h"
#include "cli/commands.h"
#include "common/program_folder.h"
#include "overview/day_folding.h"
#include "overview/picture_file.h"
#include "recording/recording_path.h"

namespace virelo::cli {
namespace {

// The whole text must be a number: stoi stops at the first character it cannot use, so "12x" (used
// 2, length 3) is refused. It throws on text without digits and on a value too big for int; both
// end as an empty result, like a number outside the inclusive limits.
std::optional<int> WholeNumber(const std::string& text, int lowest, int highest) {
    try {
        size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value >= lowest && value <= highest)
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Works as WholeNumber does, for fractions. stod also accepts "nan", which fails the range
// comparisons and so is refused.
std::optional<double> Number(const std::string& text, double lowest, double highest) {
    try {
        size_t used = 0;
        const double value = std::stod(text, &used);
        if (used == text.size() && value >= lowest && value <= highest)
            return value;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// "--lights 20-8": lights off and on at hours of the day.
Status ReadLights(const std::string& text, NightHours& night) {
    // Split at the first dash: "20-8" gives off 20 and on 8. No order is asked of the two, so a
    // night across midnight is accepted. A negative hour cannot pass: "-1-8" leaves an empty first
    // half, and "20--8" leaves -8, below the range.
    const size_t dash = text.find('-');
    std::optional<double> off =
        dash == std::string::npos ? std::nullopt : Number(text.substr(0, dash), 0, 24);
    std::optional<double> on =
        dash == std::string::npos ? std::nullopt : Number(text.substr(dash + 1), 0, 24);
    if (!off || !on)
        return Status::Failure(
            "--lights vuole le ore di spegnimento e accensione, come 20-8, non '" + text + "'");
    // Written only once both halves are good, so a refused text leaves night as it was.
    night.offHour = *off;
    night.onHour = *on;
    return {};
}

// "--place 45.46,9.19": sunset and sunrise there.
Status ReadPlace(const std::string& text, NightHours& night) {
    // With a comma between them, either number may carry a minus sign: "-33.9,151.2" reads as
    // -33.9 and 151.2. A second comma stays in the longitude's text and makes it fail.
    const size_t comma = text.find(',');
    std::optional<double> latitude =
        comma == std::string::npos ? std::nullopt : Number(text.substr(0, comma), -90, 90);
    std::optional<double> longitude =
        comma == std::string::npos ? std::nullopt : Number(text.substr(comma + 1), -180, 180);
    if (!latitude || !longitude)
        return Status::Failure(
            "--place vuole latitudine,longitudine in gradi, come 45.46,9.19, non '" + text + "'");
    night.latitude = latitude;
    night.longitude = longitude;
    return {};
}

}  // namespace

int RunOverview(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(args, {{"--days", true},
                                                           {"--double"},
                                                           {"--channel", true},
                                                           {"--width", true},
                                                           {"--lights", true},
                                                           {"--place", true}});
    if (!parsed)
        return WronglyCalled("overview", parsed.message());
    const ParsedArguments& words = parsed.value();
    if (words.operands.size() != 2)
        return WronglyCalled("overview", "overview vuole la registrazione e l'immagine da creare");
    const std::string& path = words.operands[0];
    const std::string& out = words.operands[1];
    OverviewOptions options;
    options.doublePlot = words.has("--double");
    if (auto days = words.value("--days")) {
        options.days = WholeNumber(*days, 1, 3660);
        if (!options.days)
            return WronglyCalled(
                "overview", "--days vuole un numero di giorni da 1 in su, non '" + *days + "'");
    }
    if (auto channel = words.value("--channel")) {
        std::optional<int> number = WholeNumber(*channel, 1, 4);
        if (!number)
            return WronglyCalled("overview",
                                 "--channel vuole un canale da 1 a 4, non '" + *channel + "'");
        options.channels = {*number};
    }
    if (auto width = words.value("--width")) {
        std::optional<int> pixels = WholeNumber(*width, 400, 8000);
        if (!pixels)
            return WronglyCalled("overview",
                                 "--width vuole i pixel, da 400 a 8000, non '" + *width + "'");
        options.width = *pixels;
    }
    if (auto lights = words.value("--lights"); lights) {
        if (Status read = ReadLights(*lights, options.night); !read)
            return WronglyCalled("overview", read.message());
    }
    if (auto place = words.value("--place"); place) {
        if (Status read = ReadPlace(*place, options.night); !read)
            return WronglyCalled("overview", read.message());
    }
    // Asked here so that a taken name fails before any loading or drawing; the save below gets
    // KeepExisting too, since the file can appear in between.
    if (PathExists(out))
        return Fail(out + " esiste già: non viene sostituito");

    // Gaps and marks from the database when there is one; only read.
    std::unique_ptr<AnnotationStore> db;
    // A store that cannot be opened does not end the command: db stays null, and the loading gets
    // that null pointer.
    if (Result<std::unique_ptr<AnnotationStore>> chosen = ChosenStoreToRead(); chosen)
        db = std::move(chosen.value());
    Result<OverviewData> data = LoadOverviewData(path, db.get());
    if (!data)
        return Fail(data.message());

    // Text is drawn through Qt's fonts, which need an application; no
    // display is used.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own remarks (a missing runtime folder) are not the command's.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Debug, info and warning messages are dropped. The handler is set before the application
        // is made, so that messages from its construction pass through it too.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "virelo-cli: %s\n", message.toLocal8Bit().constData());
    });
    // QGuiApplication keeps using argc and argv, so they must outlive it; as locals declared
    // before it they are destroyed after it.
    int argc = 1;
    char name[] = "virelo-cli";
    char* argv[] = {name, nullptr};
    // exec() is not called: drawing needs the object to exist, not an event loop. The platform is
    // chosen during construction, so the environment variable has to be set before this line.
    QGuiApplication application(argc, argv);
    const Picture picture = DrawOverview(data.value(), options, FileTitle(path));
    if (Status saved = SavePicture(picture, out, ReplacePolicy::KeepExisting); !saved)
        return Fail(saved.message());
    // Reached only after a successful save. The day count comes from folding the data again with
    // the same options.days the drawing was given.
    std::printf("%s: %d giorni, %zu file, %dx%d\n", Printable(out).c_str(),
                DayFolding::For(data.value(), 100, false, options.days).days,
                data.value().files.size(), picture.width, picture.height);
    return kDone;
}

}  // namespace virelo::cli
