// Exports of a 1-hour recording (703 data records at 100 samples a second)
// from a warm page cache: EDF+ and CSV, median of several runs, each ending
// with its file flushed to the disk. And the peak memory of an EDF+ export
// of 1 and of 10 hours, each in a process of its own: streaming keeps them
// equal.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "export/csv_export.h"
#include "export/edf_export.h"
#include "recording/block_stamp.h"
#include "recording/recording_file.h"
#include "recording/recording_header.h"

namespace {

using namespace virelo;
using Clock = std::chrono::steady_clock;

// At 512 steps a record and 100 samples a second one record lasts 5.12 s, so 703 of them come to
// 3599.36 s, just under the hour.
constexpr int64_t kRecordsPerHour = 703;
constexpr int kRuns = 9;

// Writes the header as record 1 and the data as records 2 to dataRecords + 1, and gives up at the
// first write that fails.
bool MakeRecording(const std::string& path, int64_t dataRecords) {
    RecordingFile file;
    if (!file.create(path).ok())
        return false;
    LocalDateTime start{2024, 5, 1, 21, 0, 0};
    if (!file.writeRecord(1, BuildHeaderRecord("basilico, notte", BuildSettingsText(start, {})))
             .ok()) {
        return false;
    }
    // The fixed seed gives every run of the benchmark the same signal. Each channel is a random
    // walk of at most 3 a step, held within 1 to 254; it carries on from one record into the next
    // because values lives outside the loop.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-3, 3);
    int values[4] = {128, 100, 140, 90};
    RecordingRecord record;
    for (int64_t d = 0; d < dataRecords; ++d) {
        for (int j = 1; j <= kBlockLength; ++j) {
            for (int c = 0; c < 4; ++c) {
                values[c] = std::clamp(values[c] + step(random), 1, 254);
                PutSample(record, c + 1, j, values[c]);
            }
        }
        // Time at the end of the record, in whole seconds: d = 0 gives 512 / 100 = 5, d = 702
        // gives 359936 / 100 = 3599, stamped 21:59:59.
        const int64_t seconds = (d + 1) * 512 / 100;
        LocalDateTime written = start;
        // The remainder keeps the hour at 21, 22 or 23, so even ten hours never pass midnight and
        // the date can stay fixed. At 35993 s, 9 % 3 = 0 brings it back to 21.
        written.hour += static_cast<int>(seconds / 3600) % 3;
        written.minute = static_cast<int>(seconds / 60 % 60);
        written.second = static_cast<int>(seconds % 60);
        // The flag is true for d = 0, 20, 40, which are file records 2, 22, 42: the same ones that
        // Annotations() gives a mark.
        SetFieldText(record, kStampField, BuildStamp(d % 20 == 0, written));
        if (!file.writeRecord(d + 2, record).ok())
            return false;
    }
    return true;
}

ExportAnnotations Annotations(int64_t dataRecords) {
    ExportAnnotations annotations;
    annotations.note = "Basilico in vaso, luce spenta alle 21";
    // Record numbers count the header, hence the start at 2. An hour gets 36 marks (2, 22, up to
    // 702), ten hours get 352.
    for (int64_t r = 2; r < dataRecords + 2; r += 20)
        annotations.marks.push_back({"1h.txt", static_cast<int32_t>(r), "foglia mossa, sì"});
    return annotations;
}

template <typename Export>
double MedianMs(Export run, const std::string& recording, const std::string& out,
                const std::vector<std::string>& outputs) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        // Removed before the clock starts, so each run creates its files anew and the deletion is
        // not timed. On the first run there is nothing to remove, which is no error.
        for (const std::string& file : outputs)
            std::filesystem::remove(file);
        const auto started = Clock::now();
        // The trailing nullptr has to be spelled out: run is a plain function pointer here, and
        // default arguments do not travel with it as they do in ExportOnce().
        Status status = run(recording, out, Annotations(kRecordsPerHour), ExportOptions{}, nullptr);
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        if (!status.ok()) {
            std::fprintf(stderr, "%s\n", status.message().c_str());
            return -1;
        }
    }
    return bench::Percentile(ms, 50);
}

// In a child process: exports the recording as EDF+ and prints the peak
// resident memory in kB.
int ExportOnce(const std::string& recording, const std::string& out, int64_t records) {
    Status status = ExportEdf(recording, out, Annotations(records), ExportOptions{});
    if (!status.ok())
        return 1;
    // PeakMb() parses this number from the pipe. A failed export prints nothing to standard
    // output, which the parent takes as failure.
    std::printf("%ld\n", bench::StatusKb("VmHWM"));
    return 0;
}

// Starts this same program again with "--edf" and reads the figure it prints. The exec gives the
// child a fresh address space, so its peak holds nothing of the exports timed earlier in the
// parent.
bool PeakMb(const char* self, const std::string& recording, const std::string& out, int64_t records,
            double& mb) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return false;
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        // With the program name these make five arguments, the count main() tests for before it
        // enters the child's mode.
        execl(self, self, "--edf", recording.c_str(), out.c_str(), std::to_string(records).c_str(),
              static_cast<char*>(nullptr));
        // Reached only when the exec fails. _exit leaves without flushing the stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // The parent's copy of the write end must go before the read; otherwise a child that prints
    // nothing would never produce an end of file and the read would hang.
    close(pipeFds[1]);
    char buffer[64] = {};
    ssize_t n = read(pipeFds[0], buffer, sizeof buffer - 1);
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child. Its exit status is not looked at: a number in the pipe is what counts as
    // success.
    waitpid(child, &status, 0);
    long kb = 0;
    if (n <= 0 || std::sscanf(buffer, "%ld", &kb) != 1)
        return false;
    mb = kb / 1024.0;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first so that the child neither makes a folder of its own nor starts the whole
    // benchmark again.
    if (argc == 5 && std::string(argv[1]) == "--edf")
        return ExportOnce(argv[2], argv[3], std::stoll(argv[4]));

    const auto folder = std::filesystem::temp_directory_path() /
                        ("virelo-export-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string oneHour = (folder / "1h.txt").string();
    const std::string tenHours = (folder / "10h.txt").string();
    const std::string edf = (folder / "1h.edf").string();
    const std::string csv = (folder / "1h.csv").string();
    bool ok =
        MakeRecording(oneHour, kRecordsPerHour) && MakeRecording(tenHours, 10 * kRecordsPerHour);
    double edfMs = -1, csvMs = -1, rss1 = 0, rss10 = 0;
    if (ok) {
        edfMs = MedianMs(ExportEdf, oneHour, edf, {edf});
        csvMs = MedianMs(ExportCsv, oneHour, csv, {csv, MarksCsvPath(csv)});
        std::filesystem::remove(edf);
        // The children run only once both timings have succeeded, one after the other, each
        // writing to an output of its own.
        ok = edfMs >= 0 && csvMs >= 0 &&
             PeakMb(argv[0], oneHour, (folder / "a.edf").string(), kRecordsPerHour, rss1) &&
             PeakMb(argv[0], tenHours, (folder / "b.edf").string(), 10 * kRecordsPerHour, rss10);
    }
    // The error_code form does not throw, so a failed cleanup cannot hide the results. The folder
    // goes after a failure too.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (!ok) {
        std::fprintf(stderr, "an export failed\n");
        return 1;
    }
    bench::Report("export_edf_1h_ms", edfMs, "ms");
    bench::Report("export_csv_1h_ms", csvMs, "ms");
    bench::Report("export_edf_rss_1h_mb", rss1, "MB");
    bench::Report("export_edf_rss_10h_mb", rss10, "MB");
    return 0;
}
