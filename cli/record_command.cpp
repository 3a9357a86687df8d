// virelo-cli record: a live session without a window, for long unattended
// recordings: one file, or a series split as it runs (which a recorder
// started again continues, its outage kept as a gap); the disk's room and
// the channels' drift watched on the way.

#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "acquisition/drift_watch.h"
#include "acquisition/library_device_link.h"
#include "acquisition/recorder_status.h"
#include "acquisition/recording_run.h"
#include "annotations/annotation_db.h"
#include "cli/arguments.h"
#include "cli/chosen_store.h"
#include "cli/commands.h"
#include "cli/disk_room_watch.h"
#include "cli/ending_signal_notice.h"
#include "cli/record_options.h"
#include "cli/session_messages.h"
#include "common/program_folder.h"
#include "export/export_annotations.h"
#include "overview/recording_summary.h"
#include "recording/channel_wav_files.h"
#include "recording/recording_path.h"
#include "recording/recording_series.h"
#include "recording/recording_tail.h"

namespace virelo::cli {
namespace {

// A message to be continued: its final full stop dropped.
std::string WithoutFinalStop(std::string message) {
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    return message;
}

// Whether anything has the name, a dangling link included.
bool NameTaken(const std::string& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() !=
           std::filesystem::file_type::not_found;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string DateTimeText(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

}  // namespace

int RunRecord(const Arguments& args) {
    Result<RecordOptions> parsed = ParseRecordOptions(args);
    if (!parsed.ok())
        return WronglyCalled("record", parsed.message());
    const RecordOptions* options = &parsed.value();
    // The server the library starts reads its source and block from here.
    if (!options->source.empty())
        setenv("VX310E_SOURCE", options->source.c_str(), 1);
    if (!options->recorder.empty())
        setenv("VX310_RECORDER", options->recorder.c_str(), 1);
    const std::string recorderName =
        options->recorder.empty() ? kDefaultRecorderName : options->recorder;
    SteadyClock clock;

    // The first file: the one named, or the series' next, after the last
    // sample of its earlier files when there are some.
    std::optional<RecordingSeries> series;
    std::optional<LocalDateTime> seriesEnd;
    std::string firstPath = options->path;
    if (options->splitSeconds) {
        series = RecordingSeries::Named(options->path, *options->splitSeconds).value();
        if (std::vector<std::string> earlier = series->existingFiles(); !earlier.empty()) {
            if (Result<LocalDateTime> end = LastSampleTime(earlier.back()); end.ok())
                seriesEnd = end.value();
            else
                Warn(WithoutFinalStop(end.message()) + ": la serie prosegue senza la lacuna");
        }
        Result<std::string> first = series->freeFileFor(clock.localNow());
        if (!first)
            return Fail(first.message());
        firstPath = first.value();
    } else {
        // Checked first for a clear message; the files are made so that a
        // name taken meanwhile (another record command) still fails.
        if (NameTaken(firstPath))
            return Fail(firstPath + " esiste già: non viene sostituito");
        if (options->wav) {
            auto wavNames = ChannelWavFiles::NamesFor(firstPath);
            if (!wavNames)
                return Fail(wavNames.message());
            for (const std::string& name : wavNames.value()) {
                if (NameTaken(name))
                    return Fail(name + " esiste già: non viene sostituito");
            }
        }
    }

    // Room on the disk for more than the margin, before anything is made.
    DiskRoomWatch room(FolderOf(firstPath),
                       RecordingBytesPerSecond(options->samplesPerSecond, options->wav),
                       options->diskMarginSeconds);
    if (!room.roomToStart())
        return kStoppedForRoom;

    // The gaps of the recording go to the annotation database, as the
    // program keeps them; without it they are still told on standard error.
    std::unique_ptr<AnnotationStore> annotations;
    if (Result<std::unique_ptr<AnnotationStore>> chosen = ChosenStore(); !chosen) {
        Warn(WithoutFinalStop(chosen.status().message()) + "; le lacune sono dette solo qui");
    } else {
        annotations = std::move(chosen.value());
        Status ready = annotations->checkAnnotationDb();
        if (ready.ok())
            ready = annotations->deleteGaps(FileTitle(firstPath));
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

    RunState runState;
    RecordingRun run(*device, runState, clock);
    run.recorder().splitInto(series);
    RecordingSettings settings;
    settings.samplesPerSecond = options->rate;
    settings.plannedSeconds = static_cast<int64_t>(options->seconds.value_or(0));
    settings.secondsPerScreen = "20";
    int status = 0;
    if (Status started = run.startRecording(firstPath, ReplacePolicy::KeepExisting,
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
    std::vector<std::string> files{firstPath};
    int64_t missingSamples = 0;
    auto storeGap = [&](const RecordingGap& gap) {
        missingSamples += gap.missingSamples;
        std::fprintf(stderr,
                     "virelo-cli: mancano %lld campioni prima del campione %d del "
                     "record %lld di %s (dalle %s alle %s)\n",
                     static_cast<long long>(gap.missingSamples), gap.position,
                     static_cast<long long>(gap.record),
                     Printable(FileTitle(run.recorder().path())).c_str(), gap.start.c_str(),
                     gap.end.c_str());
        if (!annotations)
            return;
        if (Status stored = StoreRecordingGap(*annotations, FileTitle(run.recorder().path()), gap);
            !stored) {
            Tell(stored.message());
            status = 1;
        }
    };
    QObject::connect(&run.recorder(), &SessionRecorder::gapRecorded, storeGap);
    // The overview's summary of a file, brought up to date with the records
    // written since its last look (the file's gaps with it).
    auto summarise = [&](const std::string& file) {
        std::vector<RecordingGap> gaps;
        if (annotations) {
            if (auto stored = LoadRecordingGaps(*annotations, FileTitle(file)); stored)
                gaps = stored.value();
        }
        (void)LoadRecordingSummary(file, gaps);
    };
    QObject::connect(&run.recorder(), &SessionRecorder::fileStarted, [&](const QString& next) {
        summarise(files.back());
        files.push_back(next.toStdString());
        std::fprintf(stderr, "virelo-cli: la serie prosegue in %s\n",
                     Printable(files.back()).c_str());
        if (annotations)
            (void)annotations->deleteGaps(FileTitle(files.back()));
    });

    LiveSession& session = run.session();
    DriftWatch drift;
    session.addSink(&drift);
    QObject::connect(&drift, &DriftWatch::driftSeen,
                     [](const DriftWarning& warning) { Warn(DriftWarningText(warning)); });
    TellSessionEvents(session, options->samplesPerSecond, status);
    QObject::connect(&session, &LiveSession::finished, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    EndingSignalNotice endings;
    if (!endings.begin([&] { runState.requestStop(); }))
        return Fail("impossibile sorvegliare i segnali");

    // What others see of this recorder (virelo-cli recorders), each second;
    // the progress on a terminal each second, in a log (the journal) after
    // the first second and then every ten minutes.
    RecorderStatus published;
    published.name = recorderName;
    published.pid = getpid();
    if (const char* source = std::getenv("VX310E_SOURCE"))
        published.source = source;
    published.rate = options->rate;
    const bool onTerminal = isatty(STDERR_FILENO) == 1;
    int64_t ticks = 0;
    QTimer progress;
    progress.setInterval(1000);
    QObject::connect(&progress, &QTimer::timeout, [&] {
        ++ticks;
        if (onTerminal || ticks == 1 || ticks % 600 == 0) {
            std::fprintf(stderr, "trascorso %s, record scritti %lld\n",
                         ElapsedText(clock.nowMs() - session.startMs()).c_str(),
                         static_cast<long long>(run.recorder().recordCounter()));
        }
        if (ticks % 600 == 0)
            summarise(run.recorder().path());
        published.file = run.recorder().path();
        published.samples = session.passes();
        published.gaps = missingSamples;
        (void)PublishRecorderStatus(published);
        session.checkLimit();
    });
    runState.beginLive();
    if (Status begun = run.begin(options->samplesPerSecond,
                                 static_cast<int64_t>(options->seconds.value_or(0) * 1000));
        !begun.ok()) {
        Tell(begun.message());
        status = 1;
    }
    published.since = DateTimeText(session.startLocal());
    // A series started again: the time since its last sample is a gap
    // before this run's first.
    if (seriesEnd) {
        if (std::optional<RecordingGap> outage =
                OutageGap(*seriesEnd, session.startLocal(), options->samplesPerSecond))
            storeGap(*outage);
    }
    progress.start();
    room.watch([&] { runState.requestStop(); });
    application.exec();
    progress.stop();
    room.stopWatching();

    // Files deleted or moved under the recording: said, with where their
    // data are, and a failure.
    for (const std::string& moved : run.recorder().filesMovedAway()) {
        Tell(moved);
        status = 1;
    }
    const std::string lastPath = run.recorder().path();
    if (Status stopped = run.stopRecording(); !stopped.ok()) {
        Tell(stopped.message());
        status = 1;
    } else if (int tail = run.recorder().samplesInTail(); tail > 0) {
        Tell("gli ultimi " + std::to_string(tail) + " campioni (un record non finito) sono in " +
             TailPath(lastPath));
    }
    // A session that kept nothing is no recording: said, and a failure.
    if (status == 0 && files.size() == 1 && run.recorder().recordCounter() <= 1 &&
        run.recorder().samplesInTail() == 0) {
        Tell(lastPath + " non contiene campioni: il registratore non ne ha mandati");
        status = 1;
    }
    if (Status wav = run.finishWavFiles(); !wav.ok()) {
        Tell(wav.message());
        status = 1;
    }
    device->stopDevice();
    summarise(lastPath);
    WithdrawRecorderStatus(recorderName);
    // Each file made and its records; the reads after the last.
    for (size_t i = 0; i < files.size(); ++i) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(files[i], error);
        std::printf("%s: %lld record (intestazione compresa)", Printable(files[i]).c_str(),
                    static_cast<long long>(error ? 0 : WholeRecords(static_cast<int64_t>(bytes))));
        if (i + 1 < files.size())
            std::printf("\n");
    }
    std::printf(", %lld letture\n", static_cast<long long>(session.passes()));
    if (room.stoppedForRoom() && status == 0)
        return kStoppedForRoom;
    return status;
}

int RunRecorders(const Arguments& args) {
    if (!args.empty())
        return WronglyCalled("recorders", "recorders non vuole argomenti");
    const std::vector<RecorderStatus> running = RunningRecorders();
    if (running.empty()) {
        std::printf("nessun registratore in funzione\n");
        return kDone;
    }
    for (const RecorderStatus& r : running) {
        std::printf(
            "%s: sorgente %s, %s campioni/s, file %s, dal %s, %lld campioni, %lld mancanti\n",
            Printable(r.name).c_str(),
            Printable(r.source.empty() ? "predefinita" : r.source).c_str(),
            Printable(r.rate).c_str(), Printable(r.file).c_str(), Printable(r.since).c_str(),
            static_cast<long long>(r.samples), static_cast<long long>(r.gaps));
    }
    return kDone;
}

}  // namespace virelo::cli
