// The recording file layer's speed: converting a 100 MB recording to WAV
// against copying the same file with cp, both from a warm page cache, and
// the spectrum of one block.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/block_fourier.h"
#include "analysis/block_fourier_kernels.h"
#include "bench/bench_recording.h"
#include "bench/bench_report.h"
#include "recording/recording_record.h"
#include "wav/wav_conversion.h"

extern char** environ;

namespace {

using namespace virelo;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 7;
constexpr int64_t kRecords = 100'000'000 / kRecordSize + 1;  // a little over 100 MB

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchFolder {
  public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/virelo-bench-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr)
            path_ = name.data();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    bool made() const { return !path_.empty(); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// A recording of random samples, each value as likely as any other.
bool WriteRecording(const std::string& path) {
    std::mt19937 random(1);
    std::uniform_int_distribution<int> sample(0, 255);
    return bench::WriteBenchRecording(path, static_cast<int>(kRecords - 1),
                                      [&](int, int, int) { return sample(random); });
}

// Reads the whole file so that the runs start from a warm page cache.
void Warm(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return;
    std::vector<char> buffer(1 << 20);
    while (std::fread(buffer.data(), 1, buffer.size(), in) == buffer.size()) {
    }
    std::fclose(in);
}

bool RunCp(const std::string& from, const std::string& to) {
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void RemoveOutputs(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        std::filesystem::remove(path);
}

// Returns false (after saying why) when the run could not be made.
bool BenchConversion() {
    ScratchFolder folder;
    const std::string recording = folder.file("registrazione.txt");
    if (!folder.made() || !WriteRecording(recording)) {
        std::fprintf(stderr, "cannot write %s\n", recording.c_str());
        return false;
    }
    Warm(recording);
    const WavOutputNames outputs = WavOutputNamesFor(recording).value();
    const std::string copy = folder.file("copia.txt");

    std::vector<double> convert, cp;
    for (int run = 0; run < kRuns; ++run) {
        // cp and the conversion alternate, so both meet the same machine load.
        RemoveOutputs({copy});
        Clock::time_point start = Clock::now();
        if (!RunCp(recording, copy)) {
            std::fprintf(stderr, "cp failed\n");
            return false;
        }
        cp.push_back(Seconds(Clock::now() - start));

        RemoveOutputs({outputs.ripple, outputs.tide});
        start = Clock::now();
        Status status = CreateRIFF(outputs.ripple, outputs.tide, recording);
        convert.push_back(Seconds(Clock::now() - start));
        if (!status.ok()) {
            std::fprintf(stderr, "%s\n", status.message().c_str());
            return false;
        }
    }
    const double convertMedian = bench::Percentile(convert, 50);
    const double cpMedian = bench::Percentile(cp, 50);
    const double megabytes = static_cast<double>(kRecords * kRecordSize) / 1e6;
    bench::Report("convert_100mb_ms", convertMedian * 1000, "ms");
    bench::Report("cp_100mb_ms", cpMedian * 1000, "ms");
    bench::Report("convert_mb_per_s", megabytes / convertMedian, "MB/s");
    bench::Report("convert_vs_cp_ratio", convertMedian / cpMedian, "x");
    return true;
}

// The anchor: a textbook radix-2 transform of the same 512 samples in plain
// doubles (bit reversal, butterflies with the twiddle recurrence, the 256
// magnitudes), without the fixed-point rounding of every stored value.
double TextbookFft(const AnalysisBlock& block) {
    constexpr int n = kAnalysisBlockLength;
    std::array<double, n> re{}, im{};
    for (int j = 0; j < n; ++j)
        re[static_cast<size_t>(j)] = block.samples[static_cast<size_t>(j)];
    for (int i = 0, k = 0; i < n - 1; ++i) {
        if (i < k) {
            std::swap(re[static_cast<size_t>(i)], re[static_cast<size_t>(k)]);
            std::swap(im[static_cast<size_t>(i)], im[static_cast<size_t>(k)]);
        }
        int h = n / 2;
        while (h <= k) {
            k -= h;
            h /= 2;
        }
        k += h;
    }
    for (int half = 1; half < n; half *= 2) {
        const double cr = std::cos(M_PI / half), ci = -std::sin(M_PI / half);
        double ur = 1, ui = 0;
        for (int g = 0; g < half; ++g) {
            for (int i = g; i < n; i += 2 * half) {
                const size_t a = static_cast<size_t>(i), b = static_cast<size_t>(i + half);
                const double tr = re[b] * ur - im[b] * ui, ti = im[b] * ur + re[b] * ui;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
            const double t = ur;
            ur = t * cr - ui * ci;
            ui = ui * cr + t * ci;
        }
    }
    double sum = 0;
    for (size_t j = 0; j < n / 2; ++j)
        sum += std::sqrt(re[j] * re[j] + im[j] * im[j]);
    return sum;
}

void BenchSpectrum() {
    std::mt19937 random(2);
    std::uniform_int_distribution<int> sample(60, 200);
    std::vector<AnalysisBlock> blocks(64);
    for (AnalysisBlock& block : blocks) {
        for (int32_t& s : block.samples)
            s = sample(random);
    }
    BandSpectrum spectrum;
    int64_t guard = 0;
    double anchorGuard = 0;
    // Batches of 64 blocks, the program's and the textbook transform's in
    // turn so that both meet the same machine; the medians of the per-block
    // times of the batches.
    std::vector<double> perBlock, perAnchor;
    for (int batch = 0; batch < 400; ++batch) {
        Clock::time_point start = Clock::now();
        for (const AnalysisBlock& block : blocks) {
            ComputeBlockSpectrum(block, spectrum);
            guard += spectrum.units[10];
        }
        perBlock.push_back(Seconds(Clock::now() - start) * 1e6 /
                           static_cast<double>(blocks.size()));
        start = Clock::now();
        for (const AnalysisBlock& block : blocks)
            anchorGuard += TextbookFft(block);
        perAnchor.push_back(Seconds(Clock::now() - start) * 1e6 /
                            static_cast<double>(blocks.size()));
    }
    if (guard == 42 || anchorGuard == 42)
        std::puts("");  // keeps the work from being optimised away
    const double median = bench::Percentile(perBlock, 50);
    const double anchor = bench::Percentile(perAnchor, 50);
    bench::Report("spectrum_block_us", median, "us");
    bench::Report("spectrum_block_p99_us", bench::Percentile(perBlock, 99), "us");
    bench::Report("spectrum_textbook_fft_us", anchor, "us");
    bench::Report("spectrum_block_vs_fft", median / anchor, "x");
    // Not a speed: the fast loops' division by 10000 against the division
    // itself, on every whole count from -2^31 to 2^31 (a block reaches
    // less than 1.31 × 10^9). Must be 0.
    bench::Report(
        "spectrum_division_misses",
        static_cast<double>(CountCorrectedDivisionMisses(-(int64_t{1} << 31), int64_t{1} << 31)),
        "counts");
}

}  // namespace

// With the argument "spectrum", only the spectrum.
int main(int argc, char** argv) {
    const bool spectrumOnly = argc > 1 && std::string(argv[1]) == "spectrum";
    const bool converted = spectrumOnly || BenchConversion();
    BenchSpectrum();
    return converted ? 0 : 1;
}
