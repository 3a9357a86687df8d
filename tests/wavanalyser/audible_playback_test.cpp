// Playback heard for real: the viewer plays a selection through the sound
// output into a PulseAudio null sink of the test's own, whose monitor is
// recorded and examined.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QPushButton>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "tests/support/event_pump.h"
#include "tests/wavanalyser/sound_server.h"
#include "tests/wavanalyser/viewer_harness.h"
#include "tests/wavanalyser/wav_bytes.h"
#include "wavanalyser/wav_analyser_window.h"

namespace virelo::testing {
namespace {

constexpr int kRate = 8000;
constexpr int kWindow = 80;  // 10 ms

std::vector<int16_t> ReadRecording(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), {});
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The power of one frequency in a window (Goertzel), per sample squared.
double Power(const int16_t* x, int n, double hertz) {
    const double k = 2 * std::cos(2 * M_PI * hertz / kRate);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double s = x[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return (s1 * s1 + s2 * s2 - k * s1 * s2) / (n * n / 4.0);
}

class AudiblePlayback : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new SoundServer;
        why_ = server_->start();
        if (why_.empty()) {
            // Before the first use of the sound output: this process talks to
            // the test's daemon only.
            setenv("PULSE_SERVER", server_->address().toLocal8Bit().constData(), 1);
            setenv("PULSE_COOKIE", "/nonexistent", 1);
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!why_.empty())
            GTEST_SKIP() << "no sound server for the test: " << why_;
    }

    static SoundServer* server_;
    static std::string why_;
    TempFolder folder;
    WatchedDialogs dialogs;
};

SoundServer* AudiblePlayback::server_ = nullptr;
std::string AudiblePlayback::why_;

TEST_F(AudiblePlayback, AOneSecondSelectionOfA1kHzToneIsHeardForOneSecond) {
    // Three seconds of tone; the selection is the second in the middle.
    const std::string wav = folder / "tone.wav";
    WriteWav(wav, {1, 1, kRate, 8, {}}, 3 * kRate, Sine(1000, kRate, 100, 8));
    WavAnalyserWindow frame(dialogs);
    WavForm* form = frame.openViewer(QString::fromStdString(wav));
    ASSERT_NE(form, nullptr);
    WaveformView* left = Child<WaveformView>(form, "Picture2");
    Press(left, 10040.0 / 3);
    Drag(left, 2 * 10040.0 / 3);
    Release(left, 2 * 10040.0 / 3);
    ASSERT_EQ(Text(form, "Label16(1)"), "1");
    ASSERT_EQ(Text(form, "Label16(3)"), "1");

    const std::string recording = folder / "heard.raw";
    ASSERT_EQ(server_->startRecording(recording, kRate), "");
    auto recorded = [&] { return QFileInfo(QString::fromStdString(recording)).size(); };
    ASSERT_TRUE(PumpUntil([&] { return recorded() > kRate / 5; })) << "the monitor records";

    auto* play = Child<QPushButton>(form, "Command1");
    play->click();
    ASSERT_TRUE(dialogs.script.messages().isEmpty())
        << dialogs.script.messages().join('\n').toStdString();
    ASSERT_FALSE(play->isEnabled()) << "playing";
    ASSERT_TRUE(PumpUntil([&] { return play->isEnabled(); }, 20000)) << "the play ends";
    const qint64 atEnd = recorded();
    ASSERT_TRUE(PumpUntil([&] { return recorded() > atEnd + kRate; }))
        << "half a second more of the monitor";
    server_->stopRecording();
    EXPECT_TRUE(dialogs.script.messages().isEmpty());

    const std::vector<int16_t> heard = ReadRecording(recording);
    // 10 ms windows where the tone is: loud, and nearly all at 1 kHz.
    int toneWindows = 0, first = -1, last = -1;
    double loudest = 0;
    const int windows = static_cast<int>(heard.size()) / kWindow;
    for (int w = 0; w < windows; ++w) {
        const int16_t* x = heard.data() + w * kWindow;
        double energy = 0;
        for (int i = 0; i < kWindow; ++i)
            energy += static_cast<double>(x[i]) * x[i];
        energy /= kWindow;
        loudest = std::max(loudest, energy);
        if (energy > 1e6 && Power(x, kWindow, 1000) > 0.8 * energy) {
            ++toneWindows;
            first = first < 0 ? w : first;
            last = w;
        }
    }
    ASSERT_GT(toneWindows, 0) << "no tone heard; loudest window mean square " << loudest;
    RecordProperty("tone_ms", toneWindows * 10);
    EXPECT_NEAR(toneWindows * 0.010, 1.0, 0.03) << "seconds of tone";
    EXPECT_LT((last - first + 1) * 0.010, 1.5) << "heard in one piece";
    // Silence before and after.
    EXPECT_GT(first, 5);
    EXPECT_LT(last, windows - 5);
}

}  // namespace
}  // namespace virelo::testing
