// The WAV analyser: the real transform of 32768 samples, and opening and
// drawing a viewer on a 1,000,000-frame file and on a 1 GiB file (time and
// the memory it adds).

#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "common/dialogs.h"
#include "wavanalyser/real_fft.h"
#include "wavanalyser/wav_form.h"

using namespace virelo;

namespace {

using Clock = std::chrono::steady_clock;

// Writes the low `bytes` bytes of v, least significant first, as WAV header fields need. With 4
// bytes, 44100 (0xAC44) becomes 44 AC 00 00.
void Put16(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>(v >> (8 * i)));
}

// A 16-bit PCM file of `frames` frames of a wandering signal, written in
// blocks so that writing it takes little memory.
void WriteWav(const std::string& path, int channels, int64_t frames) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The size field has 32 bits, so 36 + frames * channels * 2 must stay below 2^32. The largest
    // file here has 1,073,741,824 data bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the fmt chunk and 8
    // of the data header make 36.
    Put16(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    Put16(out, 16, 4);
    Put16(out, 1, 2);
    Put16(out, static_cast<uint32_t>(channels), 2);
    Put16(out, 44100, 4);
    Put16(out, 44100u * static_cast<uint32_t>(channels) * 2, 4);
    Put16(out, static_cast<uint32_t>(channels * 2), 2);
    Put16(out, 16, 2);
    out.write("data", 4);
    Put16(out, dataBytes, 4);
    std::vector<int16_t> block(1 << 20);
    // The fixed seed gives the same noise on each run, so timings compare like with like.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> noise(-2000, 2000);
    int64_t written = 0;
    const int64_t samples = frames * channels;
    while (written < samples) {
        // The last block may be short: 2,000,000 samples go out as 1,048,576 and then 951,424.
        const int64_t n = std::min<int64_t>(static_cast<int64_t>(block.size()), samples - written);
        for (int64_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(written + i) / 44100.0;
            // The sum stays within 12000 + 2000 = 14000 either way, so the cast to 16 bits cannot
            // overflow.
            block[static_cast<size_t>(i)] =
                static_cast<int16_t>(12000 * std::sin(2 * M_PI * 220 * t) + noise(random));
        }
        out.write(reinterpret_cast<const char*>(block.data()), n * 2);
        written += n;
    }
}

// Answers at once in place of a user, so no box can stall an unattended run. Messages go to
// stderr, where the reason for a failed load can be read.
class SilentDialogs final : public Dialogs {
  public:
    bool askYesNo(const QString&, BoxIcon, DefaultAnswer, const QString&) override { return false; }
    void inform(const QString& text, BoxIcon, const QString&) override {
        std::fprintf(stderr, "message: %s\n", text.toLocal8Bit().constData());
    }
    QString openFile(const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&) override { return {}; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QColor> chooseColour(QColor) override { return std::nullopt; }
};

class NoSound final : public AudioOutput {
  public:
    QString play(const PlayRequest&) override { return QStringLiteral("no sound"); }
    void pauseOrResume() override {}
    void stop() override {}
    void setUpdateInterval(int) override {}
};

// Loads the same file again and again into one form, so later runs replace a file already open.
// Events are handled after the clock is read: work that a load leaves in the queue is done before
// the next load but not timed.
double MedianOpenMs(WavForm& form, const std::string& path, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto started = Clock::now();
        form.loadFile(QString::fromStdString(path));
        ms.push_back(bench::MsSince(started));
        QCoreApplication::processEvents();
    }
    return bench::Percentile(ms, 50);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before QApplication, which picks its platform as it is built. The 0 keeps a value
    // already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("virelo-wavanalyser-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Declared before the form, so it is destroyed after it.
    SilentDialogs dialogs;
    WavForm form(dialogs, std::make_unique<NoSound>());
    form.show();
    QCoreApplication::processEvents();

    // 1 GiB, 16-bit mono: 536,870,912 frames.
    const std::string big = (folder / "1gib.wav").string();
    WriteWav(big, 1, (int64_t{1} << 30) / 2);
    QCoreApplication::processEvents();
    // Done once the file is written, so that the writer's own peak is not charged to the viewer.
    bench::ResetPeakRss();
    const long before = bench::StatusKb("VmRSS");
    const double bigMs = MedianOpenMs(form, big, 3);
    const long peak = bench::StatusKb("VmHWM");
    // Asked now, because the form is used again for the second file.
    const bool bigLoaded = form.fileLoaded();
    std::filesystem::remove(big);

    // 1,000,000 frames, 16-bit stereo (both channels and their highlights).
    const std::string million = (folder / "1m.wav").string();
    WriteWav(million, 2, 1000000);
    const double millionMs = MedianOpenMs(form, million, 30);
    const bool millionLoaded = form.fileLoaded();

    // The transform of 32768 samples.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::vector<double> input(32768);
    for (double& v : input)
        v = sample(random);
    std::vector<double> ms;
    std::vector<double> x;
    double keep = 0;
    for (int i = 0; i < 300; ++i) {
        // RealFFT overwrites x with its result, so each run needs a fresh copy, made before the
        // clock starts.
        x = input;
        const auto started = Clock::now();
        RealFFT(x);
        ms.push_back(bench::MsSince(started));
        // Using a result keeps the transform from being optimised away; the sum is also checked
        // for being finite below.
        keep += x[2];
    }
    std::filesystem::remove_all(folder);
    if (!bigLoaded || !millionLoaded || !std::isfinite(keep)) {
        std::fprintf(stderr, "a file did not load\n");
        return 1;
    }
    bench::Report("realfft_32768_ms", bench::Percentile(ms, 50), "ms");
    bench::Report("wav_open_1m_ms", millionMs, "ms");
    bench::Report("wav_open_1gib_ms", bigMs, "ms");
    bench::Report("wav_open_1gib_mb", static_cast<double>(peak - before) / 1024.0, "MB");
    return 0;
}
