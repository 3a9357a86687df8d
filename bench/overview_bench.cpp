// The overview of a week recorded at 100 samples a second (about 485 MB):
// the summary made in one read beside the time `cat` takes to read the file
// in the same run, the overview drawn from the summary, and the memory the
// summary takes.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_recording.h"
#include "bench/bench_report.h"
#include "overview/day_folding.h"
#include "overview/picture_file.h"

using namespace virelo;

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("virelo-overview-bench-" + std::to_string(getpid()) + ".txt"))
                                 .string();
    constexpr int kRecords = 7 * 86400 * 100 / 512;
    // A slow daily wave with noise on every channel.
    if (!bench::WriteBenchRecording(path, kRecords, [](int record, int channel, int sample) {
            const double t = ((record - 2) * 512.0 + sample) / 100.0;
            return static_cast<int>(128 + 60 * std::sin(t * 2 * M_PI / 86400 + channel) +
                                    ((record * 7 + sample * 13) % 21) - 10);
        }))
        return 1;
    const std::string cat = "cat '" + path + "' > /dev/null";
    std::vector<double> catMs, summaryMs;
    (void)std::system(cat.c_str());  // into the page cache, as for a file just written
    for (int run = 0; run < 3; ++run) {
        auto started = std::chrono::steady_clock::now();
        if (std::system(cat.c_str()) != 0)
            return 1;
        catMs.push_back(bench::MsSince(started));
        started = std::chrono::steady_clock::now();
        if (!BuildRecordingSummary(path, {}).ok())
            return 1;
        summaryMs.push_back(bench::MsSince(started));
    }
    bench::ResetPeakRss();
    const long before = bench::StatusKb("VmRSS");
    Result<OverviewData> data = LoadOverviewData(path, nullptr);  // made and stored
    if (!data)
        return 1;
    const long peak = bench::StatusKb("VmHWM");
    std::vector<double> drawMs;
    for (int run = 0; run < 10; ++run) {
        const auto started = std::chrono::steady_clock::now();
        OverviewOptions options;
        options.doublePlot = run % 2 == 1;
        const Picture picture = DrawOverview(data.value(), options, "settimana");
        QImage image(picture.width, picture.height, QImage::Format_RGB32);
        QPainter painter(&image);
        PaintPicture(picture, painter);
        drawMs.push_back(bench::MsSince(started));
    }
    std::filesystem::remove(path);
    std::filesystem::remove(SummaryPath(path));
    const double catMedian = bench::Percentile(catMs, 50);
    const double summaryMedian = bench::Percentile(summaryMs, 50);
    std::printf("cat %.0f ms, summary %.0f ms (medians of 3)\n", catMedian, summaryMedian);
    bench::Report("overview_summary_7d_ms", summaryMedian, "ms");
    bench::Report("overview_cat_7d_ms", catMedian, "ms");
    bench::Report("overview_summary_7d_vs_cat", summaryMedian / catMedian, "x");
    bench::Report("overview_draw_7d_ms", bench::Percentile(drawMs, 50), "ms");
    bench::Report("overview_summary_rss_mb", static_cast<double>(peak - before) / 1024, "MB");
    return 0;
}
