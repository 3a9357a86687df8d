// A computer without sound: the viewer says so, does not wait, and stays
// usable.

#include <gtest/gtest.h>

#include <QPushButton>
#include <cstdlib>

#include "tests/support/temp_folder.h"
#include "tests/wavanalyser/viewer_harness.h"
#include "tests/wavanalyser/wav_bytes.h"
#include "wavanalyser/wav_analyser_window.h"

namespace virelo::testing {
namespace {

TEST(NoSound, PlayTellsTheUserAndTheViewerStaysUsable) {
    // A sound server that does not exist, set before the first use of the
    // sound output.
    setenv("PULSE_SERVER", "unix:/nonexistent/virelo-no-sound", 1);
    TempFolder folder;
    WatchedDialogs dialogs;
    const std::string wav = folder / "tone.wav";
    WriteWav(wav, {}, 8000, Sine(1000, 8000, 100, 8));
    WavAnalyserWindow frame(dialogs);
    WavForm* form = frame.openViewer(QString::fromStdString(wav));
    ASSERT_NE(form, nullptr);
    auto* play = Child<QPushButton>(form, "Command1");
    play->click();
    ASSERT_EQ(dialogs.script.messages().size(), 1);
    EXPECT_EQ(dialogs.script.messages()[0],
              "No sound output is available on this computer: the file cannot be played.");
    EXPECT_TRUE(play->isEnabled());
    Child<QPushButton>(form, "Command4")->click();
    EXPECT_EQ(dialogs.script.messages().size(), 2);
    WaveformView* left = Child<WaveformView>(form, "Picture2");
    Press(left, 5020);
    Release(left, 5020);
    EXPECT_EQ(Text(form, "Label16(4)"), "3999");
}

}  // namespace
}  // namespace virelo::testing
