// The waveform viewer playing through a fake player, and handing a
// selection to the analyser.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <filesystem>

#include <sys/stat.h>

#include "common/twips.h"
#include "tests/wavanalyser/viewer_fixture.h"

namespace virelo::testing {
namespace {

// The fake player moves only when told to, so the position line can be checked at exact moments:
// at the start, halfway and after the end.
TEST_F(ViewerTest, PlayingTheWholeFileMovesTheLineAndEnds) {
    const std::string path = mono8(16000);
    auto form = open(path);
    click(*form, "Command1");
    FakeAudioOutput& player = players.last();
    ASSERT_EQ(player.plays.size(), 1u);
    EXPECT_EQ(player.plays[0].path, path);
    EXPECT_EQ(player.plays[0].frames.first, 0);
    EXPECT_EQ(player.plays[0].frames.count, 16000);
    EXPECT_FALSE(player.plays[0].loop);
    EXPECT_EQ(player.interval, 50);
    // Both play buttons are locked while a play runs, so a second one cannot start on top of it.
    EXPECT_FALSE(Child<QPushButton>(form.get(), "Command1")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(form.get(), "Command4")->isEnabled());
    WaveformView* left = picture(*form);
    EXPECT_EQ(left->playLinePixel(), 0);
    EXPECT_FALSE(left->playLineInHighlight());
    player.reach(1000);  // half of two seconds
    // The view is 10040 twips wide, so half of the play time puts the line at 5020, converted here
    // to a pixel column.
    const int x = left->pixelAt(5020, 0).x();
    EXPECT_EQ(left->playLinePixel(), x);
    EXPECT_EQ(Painted(left).pixelColor(x, 1), QColor(Qt::black));
    player.end();
    EXPECT_FALSE(left->playLinePixel().has_value());
    // The same pixel is no longer black, which shows that the black seen before was the line and
    // not part of the waveform.
    EXPECT_NE(Painted(left).pixelColor(x, 1), QColor(Qt::black));
    EXPECT_TRUE(Child<QPushButton>(form.get(), "Command1")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(form.get(), "Command4")->isEnabled());
}

// Takes the table's values as a snapshot before playing, tries the mouse and the view buttons
// during the play, and compares. A last press after Stop shows that the lock is lifted.
TEST_F(ViewerTest, DuringPlayTheMouseAndTheViewButtonsDoNothing) {
    auto form = open(mono8(8000));
    Press(picture(*form), 2008);
    Drag(picture(*form), 8032);
    Release(picture(*form), 8032);
    const QStringList before = tableValues(*form);
    click(*form, "Command1");
    FakeAudioOutput& player = players.last();
    ASSERT_EQ(player.plays.size(), 1u);
    // 2008 of 10040 twips is frame 1600 of 8000 and 8032 is frame 6400, so 4800 frames are played.
    EXPECT_EQ(player.plays[0].frames.first, 1600);
    EXPECT_EQ(player.plays[0].frames.count, 4800);
    // A selection wider than 100 twips: the line inside the highlight, in
    // the picture's background colour.
    WaveformView* left = picture(*form);
    // An assertion that ends the test, because the optional is dereferenced just below.
    ASSERT_TRUE(left->playLinePixel().has_value());
    EXPECT_TRUE(left->playLineInHighlight());
    EXPECT_EQ(Painted(left).pixelColor(*left->playLinePixel(), 1),
              QApplication::palette().color(QPalette::Base));
    Press(picture(*form), 500);
    Release(picture(*form), 500);
    // A selection exists here, so zoom, restore, cancel and analyse would each have something to
    // work on if the play did not block them.
    for (const char* button : {"Command6", "Command7", "Command8", "Command5"})
        click(*form, button);
    EXPECT_EQ(tableValues(*form), before);
    EXPECT_TRUE(dialogs.script.messages().isEmpty());
    // Pause is the player's pause-or-resume; Stop ends the play.
    click(*form, "Command2");
    // Both clicks reach the same player call, so the count is 2 for one pause and one resume.
    click(*form, "Command2");
    EXPECT_EQ(player.pauses, 2);
    click(*form, "Command3");
    EXPECT_EQ(player.stops, 1);
    EXPECT_FALSE(player.playing);
    Press(picture(*form), 500);
    Release(picture(*form), 500);
    // A press at 500 twips lies near frame 398, far from the old start at 1600, so the table has
    // to differ.
    EXPECT_NE(tableValues(*form), before) << "the mouse works again after Stop";
}

// Loops a very short selection. The wrap at its end must leave the player running, and only Stop
// ends it and frees the button.
TEST_F(ViewerTest, ALoopStartsAgainUntilStopped) {
    auto form = open(mono8(8000));
    Press(picture(*form), 1004);
    Drag(picture(*form), 1054);  // 5 ms: too short for a position line
    Release(picture(*form), 1054);
    click(*form, "Command4");
    FakeAudioOutput& player = players.last();
    ASSERT_EQ(player.plays.size(), 1u);
    EXPECT_TRUE(player.plays[0].loop);
    EXPECT_EQ(player.plays[0].frames.first, 800);
    // 50 twips are 50 / 10040 * 8000 = 39.8 frames, played as 40.
    EXPECT_EQ(player.plays[0].frames.count, 40);
    // The selection is below the 100 twips from which a line is drawn, so there is none even
    // though the player runs.
    EXPECT_FALSE(picture(*form)->playLinePixel().has_value());
    player.wrap();
    EXPECT_TRUE(player.playing);
    click(*form, "Command3");
    EXPECT_FALSE(player.playing);
    EXPECT_TRUE(Child<QPushButton>(form.get(), "Command4")->isEnabled());
    // Pause does nothing when nothing plays.
    click(*form, "Command2");
    EXPECT_EQ(player.pauses, 0);
}

// The player's refusal must reach the user word for word. As no play has begun, the button and the
// mouse must not be left locked.
TEST_F(ViewerTest, WithoutSoundTheViewerSaysSoAndStaysUsable) {
    players.refusal = "No sound output is available on this computer: the file cannot be played.";
    auto form = open(mono8(8000));
    click(*form, "Command1");
    EXPECT_EQ(dialogs.script.messages().last(), players.refusal);
    EXPECT_TRUE(Child<QPushButton>(form.get(), "Command1")->isEnabled());
    Press(picture(*form), 5020);
    Release(picture(*form), 5020);
    EXPECT_EQ(Text(form.get(), "Label16(4)"), "3999");
}

// An error from the player ends even a looping play: its text is shown, and the buttons and the
// mouse come back as after a normal end.
TEST_F(ViewerTest, APlayThatBreaksOffIsReportedAndEnds) {
    auto form = open(mono8(8000));
    click(*form, "Command4");
    players.last().breakOff("The sound output stopped with an error.");
    EXPECT_EQ(dialogs.script.messages().last(), "The sound output stopped with an error.");
    EXPECT_TRUE(Child<QPushButton>(form.get(), "Command1")->isEnabled());
    Press(picture(*form), 5020);
    // The table is already filled by the press; no release is needed.
    EXPECT_EQ(Text(form.get(), "Label16(4)"), "3999");
}

// The left channel holds the frame number and the right its negative, so a sample's sign tells
// which channel was taken and its size tells which frame.
TEST_F(ViewerTest, AnalyzeHandsTheChosenChannelToTheAnalyser) {
    const std::string path = folder / "stereo.wav";
    WriteWav(path, {1, 2, 8000, 16, {}}, 8000,
             [](int64_t f, int c) { return static_cast<int>(c == 0 ? f : -f); });
    auto form = open(path);
    std::vector<AnalysisRequest> requests;
    // The request is copied into the vector, so it can be examined after the signal has returned.
    QObject::connect(form.get(), &WavForm::analysisRequested,
                     [&](const AnalysisRequest& r) { requests.push_back(r); });
    // Without a selection the click gives a message and emits no signal.
    click(*form, "Command5");
    EXPECT_EQ(dialogs.script.messages().last(), "make a selection before Analyzing!");
    EXPECT_TRUE(requests.empty());
    Press(picture(*form), 5020);
    Drag(picture(*form), 6024);
    Release(picture(*form), 6024);
    // The selection covers frames 3999 to 4799, which is 801 frames; 512 is the largest power of
    // two that fits.
    ASSERT_EQ(Text(form.get(), "Label19"), "512");
    // The channel is switched after the selection is made, so the selection has to survive the
    // change.
    Child<QRadioButton>(form.get(), "Option2")->setChecked(true);
    click(*form, "Command5");
    ASSERT_EQ(requests.size(), 1u);
    const AnalysisRequest& r = requests[0];
    ASSERT_EQ(r.samples.size(), 512u);
    EXPECT_EQ(r.samples[0], -3999);
    // Together with the first sample this pins the run: 512 consecutive frames from 3999 to 4510,
    // negative because they come from the right channel.
    EXPECT_EQ(r.samples[511], -(3999 + 511));
    EXPECT_EQ(r.sampleRate, 8000u);
    EXPECT_EQ(r.secondsText, "0.1 Seconds");
    EXPECT_EQ(r.framesInFile, 512);
}

}  // namespace
}  // namespace virelo::testing
