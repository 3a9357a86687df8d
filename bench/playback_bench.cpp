// Playback at speed 0 of a 1-hour and a 10-hour recording, drawing every
// step: steps per second, and the peak memory of each run (each in a process
// of its own, so that one run's peak does not hide the other's). The anchor,
// measured in the same run: the drawing alone, the same steps of the 1-hour
// recording's samples handed straight to the same drawing, without the file
// and the playback loop.

#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_recording.h"
#include "bench/bench_report.h"
#include "bench/offscreen_trace_drawing.h"
#include "playback/playback_engine.h"
#include "recording/recording_record.h"
#include "traces/trace_display.h"
#include "traces/trace_geometry.h"

using namespace virelo;

namespace {

// One data record spans 5.12 s at 100 samples per second.
constexpr int kRecordsPerHour = 703;

// The sample of a recording's record, channel and place.
int PlaybackSample(int record, int channel, int j) {
    return 128 + ((record * 31 + j * 7 * channel) % 160) - 80;
}

// Plays the file; prints "steps_per_s peak_kb".
int PlayOnce(const std::string& path) {
    RunState run;
    bench::OffscreenTraceDrawing view;
    ScreenPager pager(&view);
    PlaybackEngine engine(run, pager);
    engine.setSpeed(0);
    if (!engine.open(path).ok())
        return 1;
    run.beginPlayback();
    QEventLoop loop;
    QObject::connect(&engine, &PlaybackEngine::finished, &loop, &QEventLoop::quit);
    auto started = std::chrono::steady_clock::now();
    engine.run();
    loop.exec();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%f %ld\n", static_cast<double>(engine.steps()) / seconds,
                bench::StatusKb("VmHWM"));
    return 0;
}

// The anchor: the steps of a recording of dataRecords records, drawn as
// playback draws them (through the screen pager, a new screen one step in
// when the cursor passes the right edge), from the samples of the
// recordings played; prints "steps_per_s peak_kb".
int DrawOnly(int dataRecords) {
    bench::OffscreenTraceDrawing view;
    ScreenPager pager(&view);
    pager.begin(TimeScale{}.xStep());  // the playback's own time scale
    std::vector<SampleFrame> frames(kBlockLength);
    int64_t steps = 0;
    auto started = std::chrono::steady_clock::now();
    for (int r = 2; r <= dataRecords + 1; ++r) {
        for (int j = 1; j <= kBlockLength; ++j) {
            SampleFrame& frame = frames[static_cast<size_t>(j - 1)];
            frame = {};
            for (int channel = 1; channel <= 4; ++channel) {
                frame[static_cast<size_t>(ChannelPosition(channel))] =
                    PlaybackSample(r, channel, j);
            }
        }
        for (const SampleFrame& frame : frames) {
            if (pager.newScreenDue())
                pager.startScreen(r, ScreenPager::FirstStep::OneStepIn);
            (void)pager.takeStep(SampleStep{frame, r});
            ++steps;
        }
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%f %ld\n", static_cast<double>(steps) / seconds, bench::StatusKb("VmHWM"));
    return 0;
}

// Runs this program on one file in a child process and reads its figures.
bool Measure(const char* self, const std::string& path, double& stepsPerSecond, double& peakMb) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(self, self, path.empty() ? "--draw" : "--play", path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char buffer[128] = {};
    ssize_t n = read(out[0], buffer, sizeof buffer - 1);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long peakKb = 0;
    return n > 0 && std::sscanf(buffer, "%lf %ld", &stepsPerSecond, &peakKb) == 2 &&
           (peakMb = peakKb / 1024.0, true);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--play")
        return PlayOnce(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "--draw")
        return DrawOnly(kRecordsPerHour);

    auto folder = std::filesystem::temp_directory_path() /
                  ("virelo-playback-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string oneHour = (folder / "1h.txt").string();
    std::string tenHours = (folder / "10h.txt").string();
    double steps1 = 0, rss1 = 0, steps10 = 0, rss10 = 0, drawSteps = 0, drawRss = 0;
    bool ok = bench::WriteBenchRecording(oneHour, kRecordsPerHour, PlaybackSample) &&
              bench::WriteBenchRecording(tenHours, 10 * kRecordsPerHour, PlaybackSample) &&
              Measure(argv[0], oneHour, steps1, rss1) &&
              Measure(argv[0], tenHours, steps10, rss10) &&
              Measure(argv[0], "", drawSteps, drawRss);
    std::filesystem::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "a playback run failed\n");
        return 1;
    }
    bench::Report("playback_steps_per_s", steps1, "steps/s");
    bench::Report("playback_steps_per_s_10h", steps10, "steps/s");
    bench::Report("playback_rss_1h_mb", rss1, "MB");
    bench::Report("playback_rss_10h_mb", rss10, "MB");
    bench::Report("playback_drawing_alone_steps_per_s", drawSteps, "steps/s");
    bench::Report("playback_vs_drawing_alone", steps1 / drawSteps, "x");
    return 0;
}
