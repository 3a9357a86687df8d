// virelo-cli record OUT --seconds N [--rate R] [--comment TEXT] [--wav]:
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
#include "cli/commands.h"
#include "common/program_folder.h"
#include "export/export_annotations.h"
#include "recording/channel_wav_files.h"
#include "recording/recording_path.h"
#include "recording/recording_tail.h"

namespace virelo::cli {
namespace {

constexpr const char* kUsage =
    "usage: virelo-cli record OUT --seconds N [--rate R] [--comment TEXT] [--wav]";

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
    RecordOptions options;
    bool haveSeconds = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (word == "--seconds") {
            auto text = value();
            auto seconds = text ? PositiveNumber(*text) : std::nullopt;
            if (!seconds)
                return Status::Failure("--seconds needs a number of seconds above 0");
            options.seconds = *seconds;
            haveSeconds = true;
        } else if (word == "--rate") {
            auto text = value();
            if (!text || !PositiveNumber(*text) || *PositiveNumber(*text) > 1000) {
                return Status::Failure("--rate needs samples per second from 1 to 1000");
            }
            options.rate = *text;
            options.samplesPerSecond = *PositiveNumber(*text);
        } else if (word == "--comment") {
            auto text = value();
            if (!text)
                return Status::Failure("--comment needs a text");
            options.comment = *text;
        } else if (word == "--wav") {
            options.wav = true;
        } else if (options.path.empty() && word.rfind("--", 0) != 0) {
            options.path = word;
        } else {
            return Status::Failure("unexpected argument '" + word + "'");
        }
    }
    if (options.path.empty() || !haveSeconds)
        return Status::Failure(kUsage);
    return options;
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
        return Fail(parsed.message());
    const RecordOptions* options = &parsed.value();
    // Checked first for a clear message; the files are made so that a name
    // taken meanwhile (another record command) still fails.
    if (NameTaken(options->path)) {
        return Fail(options->path + " already exists; refusing to replace it");
    }
    if (options->wav) {
        auto wavNames = ChannelWavFiles::NamesFor(options->path);
        if (!wavNames)
            return Fail(wavNames.message());
        for (const std::string& name : wavNames.value()) {
            if (NameTaken(name))
                return Fail(name + " already exists; refusing to replace it");
        }
    }

    // The gaps of the recording go to the annotation database, as the
    // program keeps them; without it they are still told on standard error.
    std::optional<AnnotationDb> annotations;
    const std::string title = FileTitle(options->path);
    if (Result<std::string> folder = ProgramFolder(); !folder) {
        std::fprintf(stderr, "virelo-cli: warning: %s; gaps are only told here\n",
                     folder.status().message().c_str());
    } else {
        annotations.emplace(folder.value());
        Status ready = annotations->checkAnnotationDb();
        if (ready.ok())
            ready = annotations->deleteGaps(title);
        if (!ready.ok()) {
            std::fprintf(stderr, "virelo-cli: warning: %s; gaps are only told here\n",
                         ready.message().c_str());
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
                     "virelo-cli: %lld samples missing before sample %d of "
                     "record %lld (%s to %s)\n",
                     static_cast<long long>(gap.missingSamples), gap.position,
                     static_cast<long long>(gap.record), gap.start.c_str(), gap.end.c_str());
        if (!annotations)
            return;
        if (Status stored = StoreRecordingGap(*annotations, title, gap); !stored) {
            std::fprintf(stderr, "virelo-cli: %s\n", stored.message().c_str());
            status = 1;
        }
    });

    LiveSession& session = run.session();
    QObject::connect(&session, &LiveSession::recordingFailed, [&](const QString& message) {
        std::fprintf(stderr, "virelo-cli: %s\n", message.toLocal8Bit().constData());
        status = 1;
    });
    QObject::connect(&session, &LiveSession::framesMissed, [](int64_t count) {
        std::fprintf(stderr, "virelo-cli: %lld frames lost: the recording jumps over them\n",
                     static_cast<long long>(count));
    });
    QObject::connect(&session, &LiveSession::sourceSlowerThanReads, [&](double perSecond) {
        std::fprintf(stderr,
                     "virelo-cli: the board sends %.2f samples a second, fewer than the %g read: "
                     "between two of its samples the reads repeat the last; choose a lower "
                     "--rate\n",
                     perSecond, options->samplesPerSecond);
    });
    QObject::connect(&session, &LiveSession::recorderGone, [&](const QString& message) {
        std::fprintf(stderr, "virelo-cli: %s\n", message.toLocal8Bit().constData());
        status = 1;
    });
    QObject::connect(&session, &LiveSession::recorderSilent, [](int64_t ms) {
        std::fprintf(stderr, "virelo-cli: the recorder has been silent for %lld ms\n",
                     static_cast<long long>(ms));
    });
    QObject::connect(&session, &LiveSession::recorderAnswered, [](int64_t ms, int64_t missing) {
        std::fprintf(stderr,
                     "virelo-cli: the recorder answered again after %lld ms; %lld samples are "
                     "missing from the recording\n",
                     static_cast<long long>(ms), static_cast<long long>(missing));
    });
    QObject::connect(&session, &LiveSession::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return Fail("cannot watch for signals");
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
        std::fprintf(stderr, "elapsed %s, records written %lld\n",
                     ElapsedText(clock.nowMs() - session.startMs()).c_str(),
                     static_cast<long long>(run.recorder().recordCounter()));
        session.checkLimit();
    });

    runState.beginLive();
    if (Status begun =
            run.begin(options->samplesPerSecond, static_cast<int64_t>(options->seconds * 1000));
        !begun.ok()) {
        std::fprintf(stderr, "virelo-cli: %s\n", begun.message().c_str());
        status = 1;
    }
    progress.start();
    application.exec();
    progress.stop();

    if (Status stopped = run.stopRecording(); !stopped.ok()) {
        std::fprintf(stderr, "virelo-cli: %s\n", stopped.message().c_str());
        status = 1;
    } else if (int tail = run.recorder().samplesInTail(); tail > 0) {
        std::fprintf(stderr,
                     "virelo-cli: the last %d samples (an unfinished record) are kept in %s\n",
                     tail, TailPath(run.recorder().path()).c_str());
    }
    if (Status wav = run.finishWavFiles(); !wav.ok()) {
        std::fprintf(stderr, "virelo-cli: %s\n", wav.message().c_str());
        status = 1;
    }
    device->stopDevice();
    for (int ending : kEndingSignals)
        signal(ending, SIG_DFL);
    close(signalPipe[0]);
    close(signalPipe[1]);
    std::printf("%s: %lld records (header included), %lld frames\n", options->path.c_str(),
                static_cast<long long>(run.recorder().recordCounter()),
                static_cast<long long>(session.passes()));
    return status;
}

}  // namespace virelo::cli
