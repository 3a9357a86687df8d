// virelo-cli as a user runs it, whole processes from start to exit: the
// start-up of `virelo-cli info` against `sqlite3 -version`, and
// `virelo-cli to-wav` of a 100 MB recording against `cat FILE > /dev/null`
// from a warm page cache. Each pair runs in turn, so that both meet the same
// machine; medians, and the ratio of the medians.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_recording.h"
#include "bench/bench_report.h"
#include "common/program_folder.h"
#include "recording/recording_record.h"

extern char** environ;

namespace {

using namespace virelo;
using Clock = std::chrono::steady_clock;

constexpr int64_t kRecords = 100'000'000 / kRecordSize + 1;  // a little over 100 MB

// Runs a program with its output thrown away; returns its time in
// milliseconds, or a negative number when it could not run or failed.
double TimedRun(const std::vector<std::string>& words) {
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const auto started = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

// A recording of random samples, each value as likely as any other.
bool WriteRecording(const std::string& path) {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> sample(0, 255);
    return bench::WriteBenchRecording(path, static_cast<int>(kRecords - 1),
                                      [&](int, int, int) { return sample(random); });
}

// Runs a and b in turn, runs times each; their medians, or false when one
// of them failed.
bool Pair(int runs, const std::vector<std::string>& a, const std::vector<std::string>& b,
          double& aMedian, double& bMedian, const std::vector<std::string>& removeBeforeB = {}) {
    std::vector<double> aTimes, bTimes;
    for (int run = 0; run < runs; ++run) {
        const double first = TimedRun(a);
        for (const std::string& path : removeBeforeB)
            std::filesystem::remove(path);
        const double second = TimedRun(b);
        if (first < 0 || second < 0) {
            std::fprintf(stderr, "%s failed\n", (first < 0 ? a : b)[0].c_str());
            return false;
        }
        aTimes.push_back(first);
        bTimes.push_back(second);
    }
    aMedian = bench::Percentile(aTimes, 50);
    bMedian = bench::Percentile(bTimes, 50);
    return true;
}

}  // namespace

int main() {
    const std::string cli = ExecutableFolder() + "/virelo-cli";
    std::string folder = (std::filesystem::temp_directory_path() / "virelo-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string recording = folder + "/registrazione.txt";
    bool ok = WriteRecording(recording);
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", recording.c_str());

    double sqliteMs = 0, infoMs = 0, catMs = 0, toWavMs = 0;
    ok = ok && TimedRun({"cat", recording}) >= 0;  // a warm page cache
    ok = ok && Pair(60, {"sqlite3", "-version"}, {cli, "info", recording}, sqliteMs, infoMs);
    ok = ok &&
         Pair(11, {"cat", recording}, {cli, "to-wav", recording}, catMs, toWavMs,
              {folder + "/registrazione_Increspatura.wav", folder + "/registrazione_Marea.wav"});
    std::filesystem::remove_all(folder);
    if (!ok)
        return 1;
    bench::Report("cli_info_ms", infoMs, "ms");
    bench::Report("sqlite3_version_ms", sqliteMs, "ms");
    bench::Report("cli_startup_vs_sqlite3", infoMs / sqliteMs, "x");
    bench::Report("towav_100mb_ms", toWavMs, "ms");
    bench::Report("cat_100mb_ms", catMs, "ms");
    bench::Report("towav_vs_cat", toWavMs / catMs, "x");
    return 0;
}
