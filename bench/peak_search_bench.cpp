// "Cerca >" through a 10-hour recording (7030 data records) that holds no
// peak: the whole scan, from the click to the end of the search.

#include <unistd.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench/bench_recording.h"
#include "bench/bench_report.h"
#include "playback/peak_search.h"

using namespace virelo;

namespace {

// At 512 samples a record and 100 samples a second a record lasts 5.12 s, so 7030 of them make
// 35,993.6 s, just under 10 hours.
constexpr int kRecordsIn10Hours = 7030;

double SearchOnceMs(const std::string& path) {
    RunState state;
    ScreenPager pager;
    PlaybackEngine engine(state, pager);
    engine.setSpeed(1000);  // one step, then a long sleep: the search runs alone
    if (!engine.open(path).ok())
        std::exit(1);
    state.beginPlayback();
    engine.run();
    // Handles what run() left pending now, so that it does not fall inside the timed search.
    QCoreApplication::processEvents();
    PeakSearch search(state, engine);
    QEventLoop loop;
    int64_t records = 0;
    QObject::connect(&search, &PeakSearch::recordRead, [&](int64_t) { ++records; });
    // Connected before start(); the signal has to come while the loop runs, since a quit() before
    // exec() has no effect.
    QObject::connect(&search, &PeakSearch::finished, &loop, &QEventLoop::quit);
    auto started = std::chrono::steady_clock::now();
    if (!search.start(1))
        std::exit(1);
    loop.exec();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    engine.abandon();
    // A full scan reports 7029 records, one fewer than the file holds; with any other count the
    // time would not be that of the whole scan.
    if (records != kRecordsIn10Hours - 1) {
        std::fprintf(stderr, "the search read %lld records\n", static_cast<long long>(records));
        std::exit(1);
    }
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::string path = (std::filesystem::temp_directory_path() /
                        ("virelo-peak-bench-" + std::to_string(getpid()) + ".txt"))
                           .string();
    if (!bench::WriteBenchRecording(path, kRecordsIn10Hours, [](int, int, int j) {
            // Cycles through 127, 128 and 129: j = 3 gives 127, j = 5 gives 129.
            return 128 + (j % 3) - 1;  // never beyond level 1
        })) {
        std::filesystem::remove(path);
        return 1;
    }
    std::vector<double> runs;
    // Nine runs, so that one slow run hardly moves the median.
    for (int i = 0; i < 9; ++i)
        runs.push_back(SearchOnceMs(path));
    std::filesystem::remove(path);
    bench::Report("peak_search_10h_ms", bench::Percentile(runs, 50), "ms");
    return 0;
}
