// virelo-cli record OUT --seconds N [--rate R] [--comment TESTO] [--wav]:
// a live session without a window, for long unattended recordings.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "acquisition/library_device_link.h"
#include "acquisition/recording_run.h"
#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/commands.h"
#include "common/program_folder.h"
#include "export/export_annotations.h"
#include "recording/channel_wav_files.h"
#include "recording/recording_path.h"
#include "recording/recording_tail.h"

namespace virelo::cli {
namespace {

struct RecordOptions {
    std::string path;
    double seconds = 0;
    std::string rate = "100";  // as written into the header
    double samplesPerSecond = 100;
    std::string comment;
    bool wav = false;
};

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

Result<RecordOptions> Parse(const Arguments& args) {
    Result<ParsedArguments> parsed = ParseArguments(
        args, {{"--seconds", true}, {"--rate", true}, {"--comment", true}, {"--wav"}});
    if (!parsed)
        return parsed.status();
    const ParsedArguments& words = parsed.value();
    if (words.operands.size() != 1)
        return Status::Failure("record vuole un solo file da creare");
    RecordOptions options;
    options.path = words.operands[0];
    const std::optional<std::string> seconds = words.value("--seconds");
    if (!seconds)
        return Status::Failure("record vuole la durata: --seconds N");
    if (!PositiveNumber(*seconds))
        return Status::Failure("--seconds vuole un numero di secondi sopra 0, non '" + *seconds +
                               "'");
    options.seconds = *PositiveNumber(*seconds);
    if (const std::optional<std::string> rate = words.value("--rate")) {
        const std::optional<double> perSecond = PositiveNumber(*rate);
        if (!perSecond || *perSecond > 1000)
            return Status::Failure("--rate vuole i campioni al secondo da 1 a 1000, non '" + *rate +
                                   "'");
        options.rate = *rate;
        options.samplesPerSecond = *perSecond;
    }
    options.comment = words.value("--comment").value_or("");
    options.wav = words.has("--wav");
    return options;
}

// A message to be continued: its final full stop dropped.
std::string WithoutFinalStop(std::string message) {
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    return message;
}

// The signals that end an unattended recording properly (Ctrl-C, kill, the
// terminal going away, Ctrl-\): the handler only writes to a pipe that the
// event loop watches.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Whether anything has the name, a dangling link included.
bool NameTaken(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

int signalPipe[2] = {-1, -1};
void OnSignal(int) {
    char byte = 1;
    [[maybe_unused]] ssize_t n = write(signalPipe[1], &byte, 1);
}

}  // namespace

int RunRecord(const Arguments& args) {
    Result<RecordOptions> parsed = Parse(args);
    if (!parsed.ok())
        return WronglyCalled("record", parsed.message());
    const RecordOptions* options = &parsed.value();
    // Checked first for a clear message; the files are made so that a name
    // taken meanwhile (another record command) still fails.
    if (NameTaken(options->path)) {
        return Fail(options->path + " esiste già: non viene sostituito");
    }
    if (options->wav) {
        auto wavNames = ChannelWavFiles::NamesFor(options->path);
        if (!wavNames)
            return Fail(wavNames.message());
        for (const std::string& name : wavNames.value()) {
            if (NameTaken(name))
                return Fail(name + " esiste già: non viene sostituito");
        }
    }

    // The gaps of the recording go to the annotation database, as the
    // program keeps them; without it they are still told on standard error.
    std::optional<AnnotationDb> annotations;
    const std::string title = FileTitle(options->path);
    if (Result<std::string> folder = ProgramFolder(); !folder) {
        Warn(WithoutFinalStop(folder.status().message()) + "; le lacune sono dette solo qui");
    } else {
        annotations.emplace(folder.value());
        Status ready = annotations->checkAnnotationDb();
        if (ready.ok())
            ready = annotations->deleteGaps(title);
        if (!ready.ok()) {
            Warn(WithoutFinalStop(ready.message()) + "; le lacune sono dette solo qui");
            annotations.reset();
        }
    }

    int argc = 1;
    char name[] = "virelo-cli";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    auto loaded = LibraryDeviceLink::Load();
    if (!loaded.ok())
        return Fail(loaded.message());
    std::unique_ptr<LibraryDeviceLink> device = std::move(loaded.value());
    StartRecorderDevice(*device);
    if (Status ready = CheckRecorder(*device); !ready.ok()) {
        device->stopDevice();
        return Fail(ready.message());
    }

    SteadyClock clock;
    RunState runState;
    RecordingRun run(*device, runState, clock);
    RecordingSettings settings;
    settings.samplesPerSecond = options->rate;
    settings.plannedSeconds = static_cast<int64_t>(options->seconds);
    settings.secondsPerScreen = "20";
    int status = 0;
    if (Status started = run.startRecording(options->path, ReplacePolicy::KeepExisting,
                                            options->comment, settings, clock.localNow());
        !started.ok()) {
        device->stopDevice();
        return Fail(started.message());
    }
    if (options->wav) {
        if (Status wav = run.createWavFiles(); !wav.ok()) {
            run.discardRecording();
            device->stopDevice();
            return Fail(wav.message());
        }
    }
    run.beginRecording();
    QObject::connect(&run.recorder(), &SessionRecorder::gapRecorded, [&](const RecordingGap& gap) {
        std::fprintf(stderr,
                     "virelo-cli: mancano %lld campioni prima del campione %d del "
                     "record %lld (dalle %s alle %s)\n",
                     static_cast<long long>(gap.missingSamples), gap.position,
                     static_cast<long long>(gap.record), gap.start.c_str(), gap.end.c_str());
        if (!annotations)
            return;
        if (Status stored = StoreRecordingGap(*annotations, title, gap); !stored) {
            Tell(stored.message());
            status = 1;
        }
    });

    LiveSession& session = run.session();
    QObject::connect(&session, &LiveSession::recordingFailed, [&](const QString& message) {
        Tell(message.toStdString());
        status = 1;
    });
    QObject::connect(&session, &LiveSession::framesMissed, [](int64_t count) {
        std::fprintf(stderr, "virelo-cli: %lld letture perse: la registrazione le salta\n",
                     static_cast<long long>(count));
    });
    QObject::connect(&session, &LiveSession::sourceSlowerThanReads, [&](double perSecond) {
        std::fprintf(stderr,
                     "virelo-cli: la scheda manda %.2f campioni al secondo, meno dei %g letti: "
                     "tra due suoi campioni le letture ripetono l'ultimo; scegliere un --rate "
                     "più basso\n",
                     perSecond, options->samplesPerSecond);
    });
    QObject::connect(&session, &LiveSession::recorderGone, [&](const QString& message) {
        Tell(message.toStdString());
        status = 1;
    });
    QObject::connect(&session, &LiveSession::recorderSilent, [](int64_t ms) {
        std::fprintf(stderr, "virelo-cli: il registratore tace da %lld ms\n",
                     static_cast<long long>(ms));
    });
    QObject::connect(&session, &LiveSession::recorderAnswered, [](int64_t ms, int64_t missing) {
        std::fprintf(stderr,
                     "virelo-cli: il registratore risponde di nuovo dopo %lld ms; mancano %lld "
                     "campioni alla registrazione\n",
                     static_cast<long long>(ms), static_cast<long long>(missing));
    });
    QObject::connect(&session, &LiveSession::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return Fail("impossibile sorvegliare i segnali");
    QSocketNotifier signalWatch(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalWatch, &QSocketNotifier::activated, [&] {
        char drain[16];
        while (read(signalPipe[0], drain, sizeof drain) > 0) {
        }
        runState.requestStop();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    for (int ending : kEndingSignals)
        sigaction(ending, &action, nullptr);

    QTimer progress;
    progress.setInterval(1000);
    QObject::connect(&progress, &QTimer::timeout, [&] {
        std::fprintf(stderr, "trascorso %s, record scritti %lld\n",
                     ElapsedText(clock.nowMs() - session.startMs()).c_str(),
                     static_cast<long long>(run.recorder().recordCounter()));
        session.checkLimit();
    });

    runState.beginLive();
    if (Status begun =
            run.begin(options->samplesPerSecond, static_cast<int64_t>(options->seconds * 1000));
        !begun.ok()) {
        Tell(begun.message());
        status = 1;
    }
    progress.start();
    application.exec();
    progress.stop();

    // Files deleted or moved under the recording: said, with where their
    // data are, and a failure.
    for (const std::string& moved : run.recorder().filesMovedAway()) {
        Tell(moved);
        status = 1;
    }
    if (Status stopped = run.stopRecording(); !stopped.ok()) {
        Tell(stopped.message());
        status = 1;
    } else if (int tail = run.recorder().samplesInTail(); tail > 0) {
        Tell("gli ultimi " + std::to_string(tail) + " campioni (un record non finito) sono in " +
             TailPath(options->path));
    }
    // A session that kept nothing is no recording: said, and a failure.
    if (status == 0 && run.recorder().recordCounter() <= 1 && run.recorder().samplesInTail() == 0) {
        Tell(options->path + " non contiene campioni: il registratore non ne ha mandati");
        status = 1;
    }
    if (Status wav = run.finishWavFiles(); !wav.ok()) {
        Tell(wav.message());
        status = 1;
    }
    device->stopDevice();
    for (int ending : kEndingSignals)
        signal(ending, SIG_DFL);
    close(signalPipe[0]);
    close(signalPipe[1]);
    std::printf("%s: %lld record (intestazione compresa), %lld letture\n",
                Printable(options->path).c_str(),
                static_cast<long long>(run.recorder().recordCounter()),
                static_cast<long long>(session.passes()));
    return status;
}

}  // namespace virelo::cli
