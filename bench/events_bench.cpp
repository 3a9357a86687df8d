// Event detection over ten hours recorded at 100 samples a second on four
// channels (about 29 MB), beside reading the same file once through the
// same reader in the same run, with the peak memory it adds for one hour
// and for ten.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "bench/bench_recording.h"
#include "bench/bench_report.h"
#include "device/simulated_events.h"
#include "events/recording_event_scan.h"

using namespace virelo;

namespace {

// Noise, with events of known shape on every channel when asked: those of
// the simulated source, a few a minute on each, so that the trace lies in
// one more often than not.
bool WriteRecording(const std::string& path, double hours, bool withEvents = true) {
    const int records = static_cast<int>(hours * 3600 * 100 / 512);
    const auto known = withEvents ? vx310::SimulatedEventSchedule(5, hours * 3600)
                                  : std::vector<vx310::SimulatedEvent>{};
    std::vector<std::vector<double>> events(4, std::vector<double>(size_t(records) * 512, 0.0));
    for (const auto& event : known) {
        auto& channel = events[size_t(event.channel - 1)];
        for (size_t i = size_t(event.onsetSeconds * 100); i < channel.size(); ++i) {
            const double t = double(i) / 100 - event.onsetSeconds;
            if (t > event.lengthSeconds())
                break;
            channel[i] += event.valueAt(t);
        }
    }
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0, 1.5);
    return bench::WriteBenchRecording(path, records, [&](int record, int channel, int sample) {
        const size_t i = size_t(record - 2) * 512 + size_t(sample - 1);
        return static_cast<int>(std::lround(128 + noise(random) + events[size_t(channel - 1)][i]));
    });
}

double ReadOnceMs(const std::string& path) {
    const auto started = std::chrono::steady_clock::now();
    ExportSource source;
    if (!source.open(path).ok())
        return -1;
    std::vector<RecordingRecord> records;
    for (int64_t first = 1; first <= source.dataRecords(); first += 256) {
        if (!source.read(first, std::min<int64_t>(256, source.dataRecords() - first + 1), records)
                 .ok())
            return -1;
    }
    return bench::MsSince(started);
}

double DetectMs(const std::string& path, size_t* events) {
    const auto started = std::chrono::steady_clock::now();
    auto detected = DetectEvents(path, {}, DetectorSettings{});
    if (!detected.ok())
        return -1;
    *events = detected.value().size();
    return bench::MsSince(started);
}

// The peak memory a detection adds, in a child process of its own so that
// what this one freed before does not hide it.
long PeakKbOfDetection(const std::string& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        bench::ResetPeakRss();
        const long before = bench::StatusKb("VmRSS");
        size_t events = 0;
        long grown = DetectMs(path, &events) < 0 ? -1 : bench::StatusKb("VmHWM") - before;
        (void)!write(pipeEnds[1], &grown, sizeof grown);
        _exit(0);
    }
    close(pipeEnds[1]);
    long grown = -1;
    if (read(pipeEnds[0], &grown, sizeof grown) != sizeof grown)
        grown = -1;
    close(pipeEnds[0]);
    waitpid(child, nullptr, 0);
    return grown;
}

}  // namespace

int main() {
    const auto folder = std::filesystem::temp_directory_path();
    const std::string tenHours =
        (folder / ("virelo-events-bench-10h-" + std::to_string(getpid()) + ".txt")).string();
    const std::string quiet =
        (folder / ("virelo-events-bench-quiet-" + std::to_string(getpid()) + ".txt")).string();
    const std::string oneHour =
        (folder / ("virelo-events-bench-1h-" + std::to_string(getpid()) + ".txt")).string();
    if (!WriteRecording(tenHours, 10) || !WriteRecording(oneHour, 1) ||
        !WriteRecording(quiet, 10, false))
        return 1;
    std::vector<double> readMs, detectMs, ratios;
    size_t events = 0;
    ReadOnceMs(tenHours);  // into the page cache, as for a file just written
    for (int run = 0; run < 7; ++run) {
        const double read = ReadOnceMs(tenHours);
        const double detect = DetectMs(tenHours, &events);
        if (read <= 0 || detect <= 0)
            return 1;
        readMs.push_back(read);
        detectMs.push_back(detect);
        ratios.push_back(detect / read);
    }
    std::vector<double> quietRatios;
    ReadOnceMs(quiet);
    for (int run = 0; run < 7; ++run) {
        const double read = ReadOnceMs(quiet);
        size_t none = 0;
        const double detect = DetectMs(quiet, &none);
        if (read <= 0 || detect <= 0 || none != 0)
            return 1;
        quietRatios.push_back(detect / read);
    }
    std::filesystem::remove(quiet);
    const long oneHourKb = PeakKbOfDetection(oneHour);
    const long tenHoursKb = PeakKbOfDetection(tenHours);
    std::filesystem::remove(tenHours);
    std::filesystem::remove(oneHour);
    std::printf("%zu events found in ten hours\n", events);
    bench::Report("events_10h_read_ms", bench::Percentile(readMs, 50), "ms");
    bench::Report("events_10h_detect_ms", bench::Percentile(detectMs, 50), "ms");
    bench::Report("events_10h_vs_read", bench::Percentile(ratios, 50), "x");
    bench::Report("events_10h_quiet_vs_read", bench::Percentile(quietRatios, 50), "x");
    bench::Report("events_peak_rss_1h_mb", double(oneHourKb) / 1024, "MB");
    bench::Report("events_peak_rss_10h_mb", double(tenHoursKb) / 1024, "MB");
    return 0;
}
