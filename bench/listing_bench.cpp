// The recording listing window: from the click on "Leggi file" (question and
// file dialog answered at once) to the first rows painted, for a recording of
// 1 hour (703 data records, 70,300 rows) and of 10 hours, from a warm page
// cache; and the memory the 1-hour listing adds to the process at its peak.

#include <unistd.h>

#include <QApplication>
#include <QTableView>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "common/dialogs.h"
#include "playback/listing_window.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"

using namespace virelo;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int64_t kRecordsPerHour = 703;
constexpr int kRuns = 9;

// Fills every channel with independent noise from 1 to 254, the same on each run because the seed
// is fixed. Here r is the record number in the file, starting at 2 behind the header.
bool MakeRecording(const std::string& path, int64_t dataRecords) {
    RecordingFile file;
    if (!file.create(path).ok())
        return false;
    if (!file.writeRecord(1, BuildHeaderRecord("basilico", "01/05/2024 21:00:00:100:0:20")).ok())
        return false;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(1, 254);
    RecordingRecord record;
    for (int64_t r = 2; r <= dataRecords + 1; ++r) {
        for (int channel = 1; channel <= 4; ++channel) {
            for (int j = 1; j <= kBlockLength; ++j)
                PutSample(record, channel, j, value(random));
        }
        if (!file.writeRecord(r, record).ok())
            return false;
    }
    return true;
}

// Answers Yes to the question and gives the file set.
class ListingDialogs final : public Dialogs {
  public:
    // Set by ListOnce() before each click, since openFile() hands it back at once.
    QString path;
    bool askYesNo(const QString&, BoxIcon, DefaultAnswer, const QString&) override { return true; }
    // A message box during a listing means that it went wrong, so the text goes to stderr and the
    // failure is remembered.
    void inform(const QString& text, BoxIcon, const QString&) override {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
        failed = true;
    }
    QString openFile(const QString&) override { return path; }
    QString saveFile(const QString&, const QString&) override { return {}; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QColor> chooseColour(QColor) override { return std::nullopt; }
    // Never cleared: after one message every later ListOnce() returns -1 as well.
    bool failed = false;
};

// One click on "Leggi file" and the window painted with its first rows.
double ListOnce(ListingWindow& window, ListingDialogs& dialogs, const std::string& path,
                int64_t expectedRows) {
    dialogs.path = QString::fromStdString(path);
    const auto started = Clock::now();
    window.readFile();
    // repaint() paints before it returns, whereas update() would only queue the paint and leave it
    // outside the measured time.
    window.repaint();
    const double ms = bench::MsSince(started);
    // The checks come after the time is taken, so they cost the figure nothing.
    const auto* table = window.findChild<QTableView*>("ListView1");
    // A listing counts only if no message came, the model has the full number of rows and a cell
    // lies under the viewport's top left corner, so an empty or partly read table cannot pass as a
    // fast one.
    if (dialogs.failed || table->model()->rowCount() != expectedRows ||
        !table->indexAt(QPoint(1, 1)).isValid()) {
        std::fprintf(stderr, "the listing of %s did not show its rows\n", path.c_str());
        return -1;
    }
    return ms;
}

// Median over kRuns listings of the same file in the same window, or -1 as soon as one of them
// fails.
double MedianMs(ListingWindow& window, ListingDialogs& dialogs, const std::string& path,
                int64_t expectedRows) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const double one = ListOnce(window, dialogs, path, expectedRows);
        if (one < 0)
            return -1;
        ms.push_back(one);
        // Handles the events a listing leaves queued, so that they do not fall into the next run's
        // time.
        QCoreApplication::processEvents();
    }
    return bench::Percentile(ms, 50);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin when constructed. The final 0
    // keeps a platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("virelo-listing-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string small = (folder / "small.txt").string();
    const std::string oneHour = (folder / "1h.txt").string();
    const std::string tenHours = (folder / "10h.txt").string();
    bool ok = MakeRecording(small, 2) && MakeRecording(oneHour, kRecordsPerHour) &&
              MakeRecording(tenHours, 10 * kRecordsPerHour);

    ListingDialogs dialogs;
    ListingWindow window(dialogs);
    // The window must be visible before the first listing, because repaint() does nothing on a
    // hidden widget.
    window.show();
    QCoreApplication::processEvents();
    // The figures start at -1, the same value the timing functions return for a failed listing.
    double addedMb = -1, oneHourMs = -1, tenHoursMs = -1;
    if (ok) {
        // Fonts, styles and the table's first paint are set up once.
        ok = ListOnce(window, dialogs, small, 200) >= 0;
        QCoreApplication::processEvents();
        const long before = bench::StatusKb("VmRSS");
        // Without the reset, VmHWM could still hold a higher peak from making the recordings or
        // from the warm-up listing.
        bench::ResetPeakRss();
        // Memory is taken on the first large listing, ahead of the timed ones, which could reuse
        // what this one has allocated.
        ok = ok && ListOnce(window, dialogs, oneHour, 100 * kRecordsPerHour) >= 0;
        // Peak less the resident size just before, in kB: from 80,000 to a peak of 90,240 gives 10
        // MB.
        addedMb = (bench::StatusKb("VmHWM") - before) / 1024.0;
        oneHourMs = MedianMs(window, dialogs, oneHour, 100 * kRecordsPerHour);
        // Each record lists as 100 rows, so 7,030 records give 703,000.
        tenHoursMs = MedianMs(window, dialogs, tenHours, 1000 * kRecordsPerHour);
        ok = ok && oneHourMs >= 0 && tenHoursMs >= 0;
    }
    std::error_code ignored;
    // Runs before the check of ok, so the recordings are deleted after a failed listing too.
    std::filesystem::remove_all(folder, ignored);
    if (!ok) {
        std::fprintf(stderr, "a listing failed\n");
        return 1;
    }
    bench::Report("listing_1h_ms", oneHourMs, "ms");
    bench::Report("listing_1h_mb", addedMb, "MB");
    bench::Report("listing_10h_ms", tenHoursMs, "ms");
    return 0;
}
