// The waveform viewer as a window: loading, failing, selecting, zooming,
// playing through a fake player, and handing a selection to the analyser.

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

// A long path keeps its beginning and its file name, with an ellipsis in
// the middle; every caption shows whole.
TEST_F(ViewerTest, LongPathsAndCaptionsFitTheirLabels) {
    // Several nested folders make the path too long for the label, which forces the shortening
    // this test is about.
    const std::string deep =
        folder / "Registrazioni della serra sperimentale/2026/dicembre/salvia officinalis";
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/salvia_Increspatura.wav";
    std::filesystem::copy_file(mono8(8000), path);
    auto form = open(path);
    // Lets pending layout events run, so that the widths and the shown text read below are the
    // final ones.
    QApplication::processEvents();
    auto* name = Child<ElidedLabel>(form.get(), "Label1");
    // The label keeps the full path as its text; only what it shows is shortened.
    EXPECT_EQ(name->text(), QString("File: ") + path.c_str());
    const QString shown = name->shownText();
    EXPECT_TRUE(shown.startsWith("File: /")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("/salvia_Increspatura.wav")) << shown.toStdString();
    // Without this check the two above would also pass for a path that fits uncut.
    EXPECT_TRUE(shown.contains(QString::fromUtf8("…"))) << shown.toStdString();
    EXPECT_LE(name->geometry().right(), Child<QLabel>(form.get(), "Label3")->geometry().left());

    for (const char* caption : {"Label5", "Label7", "Label16(0)", "Label16(10)", "Label16(11)"}) {
        auto* label = Child<QLabel>(form.get(), caption);
        // Measured with the label's own font, so the check holds whichever font the machine
        // supplies.
        EXPECT_GE(label->contentsRect().width(),
                  label->fontMetrics().horizontalAdvance(label->text()))
            << caption << " \"" << label->text().toStdString() << "\"";
    }
    EXPECT_EQ(Child<QLabel>(form.get(), "Label5")->width(),
              Child<QLabel>(form.get(), "Label7")->width());
}

// Loads a one-second mono file and checks each caption, the parts hidden for mono, and the drawn
// wave. No selection exists yet, so the table and Label19 are empty.
TEST_F(ViewerTest, TheConversionsFileShowsItsFormat) {
    // A square wave with a period of 40 frames, switching between 188 and 68, which is 60 either
    // side of the centre at 128.
    const std::string path = mono8(8000, [](int64_t f) { return 128 + (f % 40 < 20 ? 60 : -60); });
    auto form = open(path);
    EXPECT_TRUE(form->fileLoaded());
    EXPECT_EQ(form->windowTitle(), QString("Waveform View - (%1)").arg(path.c_str()));
    EXPECT_EQ(Text(form.get(), "Label1"), QString("File: ") + path.c_str());
    // 12 bytes of RIFF header, 24 of format chunk, 8 of data header and 8000 samples make 8044.
    EXPECT_EQ(Text(form.get(), "Label2"), "Size: 8044 Bytes");
    EXPECT_TRUE(Text(form.get(), "Label3").startsWith("Last modified: "));
    EXPECT_EQ(Text(form.get(), "Label9"), "Mono");
    EXPECT_EQ(Text(form.get(), "Label10"), "8 bits");
    EXPECT_EQ(Text(form.get(), "Label8"), "8000");
    EXPECT_EQ(Text(form.get(), "Label6(0)"), "8000");
    EXPECT_EQ(Text(form.get(), "Label14"), "Length: 1 seconds");
    EXPECT_EQ(Text(form.get(), "Label19"), "");
    EXPECT_EQ(tableValues(*form), QStringList({"", "", "", "", "", ""}));
    // isVisibleTo() asks whether the widget would show if the form did, so the answer does not
    // depend on the form being on screen.
    EXPECT_FALSE(picture(*form, "Picture5")->isVisibleTo(form.get()));
    EXPECT_FALSE(Child<QGroupBox>(form.get(), "Frame2")->isVisibleTo(form.get()));
    EXPECT_EQ(Child<QGroupBox>(form.get(), "Frame1")->height(), TwipsToPixels(800));
    // The square wave fills the picture from top to bottom in the
    // highlight colour (its 8-bit scale reaches past the edges).
    WaveformView* left = picture(*form);
    EXPECT_EQ(left->height(), TwipsToPixels(2480));
    // Counts the pixel columns inked over more than half their height. The wave has an edge every
    // 20 frames, about 25 of the 10040 twips, so most columns should contain one; the threshold of
    // half leaves room for rounding.
    int inked = 0;
    for (int x = 0; x < left->width(); ++x)
        inked += CountColour(left, Highlight(), x) > left->height() / 2 ? 1 : 0;
    EXPECT_GT(inked, left->width() / 2);
    EXPECT_TRUE(dialogs.script.messages().isEmpty());
}

// The left channel is silent and the right one constant, so a picture that drew the wrong channel
// would show its line in the wrong row.
TEST_F(ViewerTest, AStereoFileShowsBothChannelsAndTheChannelChoice) {
    const std::string path = folder / "stereo.wav";
    WriteWav(path, {1, 2, 44100, 16, {}}, 44100, [](int64_t, int c) { return c == 0 ? 0 : 9000; });
    auto form = open(path);
    EXPECT_EQ(Text(form.get(), "Label9"), "Stereo");
    EXPECT_EQ(Text(form.get(), "Label10"), "16 bits");
    EXPECT_EQ(Text(form.get(), "Label14"), "Length: 1 seconds");
    WaveformView* right = picture(*form, "Picture5");
    EXPECT_TRUE(right->isVisibleTo(form.get()));
    // Each channel gets half of the 2480 twips that a mono picture has.
    EXPECT_EQ(right->height(), TwipsToPixels(1240));
    EXPECT_EQ(picture(*form)->height(), TwipsToPixels(1240));
    EXPECT_TRUE(Child<QGroupBox>(form.get(), "Frame2")->isVisibleTo(form.get()));
    EXPECT_TRUE(Child<QRadioButton>(form.get(), "Option1")->isChecked());
    EXPECT_EQ(Child<QGroupBox>(form.get(), "Frame1")->height(), TwipsToPixels(1335));
    // The right channel at 9000 / 35 = 257 twips above its centre line, in
    // the desktop colour.
    const int row = right->pixelAt(0, 620 - 257).y();
    // The value is constant, so the middle column stands for the others. The stored picture is
    // checked first, then the widget as painted.
    EXPECT_EQ(right->pictureImage().pixelColor(right->width() / 2, row), QColor(0, 128, 128));
    EXPECT_EQ(Painted(right).pixelColor(right->width() / 2, row), QColor(0, 128, 128));
}

// The label that names the fault shows while the message is up; then the
// viewer is empty and does nothing harmful.
TEST_F(ViewerTest, FormatFaultsNameTheirLabelThenEmptyTheViewer) {
    struct Case {
        const char* name;
        FormatFields fields;
        const char* label;
        const char* text;
    };
    // Both formats give a block of 3 bytes, so the 300 data bytes are 100 whole frames and only
    // the channel count or the bit depth is at fault.
    const Case cases[] = {
        {"three channels", {1, 3, 8000, 8, {}}, "Label9", "Error!"},
        {"24 bits", {1, 1, 8000, 24, {}}, "Label10", "Error"},
    };
    for (const Case& c : cases) {
        const std::string path = folder / "bad.wav";
        WavBytes().format(c.fields).data(std::vector<uint8_t>(300, 0)).writeTo(path);
        // Built by hand instead of with open(), because the message hook below needs the form
        // before the file is loaded.
        auto form = std::make_unique<WavForm>(dialogs, players.factory()());
        QString shownWithMessage;
        // Reads the label while the message is up. Once loadFile() returns the label is empty
        // again, so a later look would miss the text.
        dialogs.onMessage = [&](const QString&) { shownWithMessage = Text(form.get(), c.label); };
        form->loadFile(QString::fromStdString(path));
        EXPECT_EQ(shownWithMessage, c.text) << c.name;
        EXPECT_EQ(dialogs.script.messages().last(), "Error!!") << c.name;
        EXPECT_FALSE(form->fileLoaded()) << c.name;
        EXPECT_EQ(form->windowTitle(), "") << c.name;
        EXPECT_EQ(Text(form.get(), c.label), "") << c.name;
        EXPECT_EQ(Text(form.get(), "Label1"), "") << c.name;
        // Counted after the load's own message. With a file loaded, zoom and analyse complain
        // about a missing selection; an empty viewer must not even do that.
        const int messages = dialogs.script.messages().size();
        for (const char* button : {"Command1", "Command6", "Command7", "Command8", "Command5"})
            click(*form, button);
        Press(picture(*form), 500);
        EXPECT_EQ(dialogs.script.messages().size(), messages) << c.name;
        EXPECT_TRUE(players.last().plays.empty()) << c.name;
        EXPECT_EQ(tableValues(*form), QStringList({"", "", "", "", "", ""})) << c.name;
    }
}

// Runs a table of damaged or extreme files through the viewer. Each either fails with exactly one
// message or loads with the expected frame count, and then has to survive a round of clicks.
TEST_F(ViewerTest, BadFilesNeverCrash) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> write;
        const char* message;  // nullptr: the file loads
        // Compared only when the file loads, so the failing cases leave it out.
        const char* frames = "";
    };
    const FormatFields mono16{1, 1, 8000, 16, {}};
    const Case cases[] = {
        {"empty file", [](const std::string& p) { WriteBytes(p, {}); }, "Error!!"},
        {"header cut short",
         [](const std::string& p) {
             // 20 bytes keep the RIFF header and the format chunk's tag and size, but none of its
             // 16-byte body.
             WavBytes().format({}).data({1, 2, 3}).writeTo(p, 20);
         },
         "Error!!"},
        {"data size larger than the file",
         [](const std::string& p) {
             // The size field promises 100000 bytes but 500 are there; the frame count must follow
             // the bytes present.
             WavBytes().format({}).data(std::vector<uint8_t>(500, 128), 100000).writeTo(p);
         },
         nullptr, "500"},
        {"no channels",
         [](const std::string& p) {
             // The block size is given as 1 because the derived one would be 0 * 8 / 8 = 0, a
             // second fault in the same file.
             WavBytes().format({1, 0, 8000, 8, 1}).data(std::vector<uint8_t>(10)).writeTo(p);
         },
         "Error!!"},
        {"sample rate 0",
         [](const std::string& p) {
             // The rest of the format is valid, so the message can name the rate instead of giving
             // the general error.
             WavBytes().format({1, 1, 0, 8, {}}).data(std::vector<uint8_t>(10)).writeTo(p);
         },
         "The file gives a sample rate of 0: it cannot be shown."},
        {"all zeros, 16 bits",
         [&](const std::string& p) { WriteWav(p, mono16, 30000, [](int64_t, int) { return 0; }); },
         nullptr, "30000"},
        {"shorter than the smallest analysis",
         [&](const std::string& p) { WriteWav(p, {}, 10, [](int64_t, int) { return 200; }); },
         nullptr, "10"},
        {"empty data chunk",
         [](const std::string& p) { WavBytes().format({}).data({}).writeTo(p); }, nullptr, "0"},
    };
    for (const Case& c : cases) {
        const std::string path = folder / "case.wav";
        c.write(path);
        // The script keeps messages from earlier cases, including those raised by the clicks at
        // the end of the loop, so only the difference counts.
        const int before = dialogs.script.messages().size();
        auto form = open(path);
        if (c.message) {
            // Exactly one message: a fault must be neither silent nor reported twice.
            ASSERT_EQ(dialogs.script.messages().size(), before + 1) << c.name;
            EXPECT_EQ(dialogs.script.messages().last(), c.message) << c.name;
            EXPECT_FALSE(form->fileLoaded()) << c.name;
        } else {
            EXPECT_EQ(dialogs.script.messages().size(), before) << c.name;
            EXPECT_TRUE(form->fileLoaded()) << c.name;
            EXPECT_EQ(Text(form.get(), "Label6(0)"), c.frames) << c.name;
        }
        // Whatever happened, the viewer takes clicks without harm.
        Press(picture(*form), 5000);
        Release(picture(*form), 5000);
        // Nothing is compared after these clicks; getting through them is the test. Analyse is
        // tried right after play, and Stop comes last to end a play that may have started.
        click(*form, "Command1");
        click(*form, "Command5");
        click(*form, "Command3");
    }
}

// A named pipe or a folder is refused at once, as every reader of the
// program refuses it: opening a pipe would wait for a writer for good.
TEST_F(ViewerTest, ANamedPipeOrAFolderIsRefusedAtOnce) {
    const std::string pipe = folder / "tubo.wav";
    // Nobody ever opens the pipe for writing, so a reader that waited for a writer would hang the
    // test here instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string cartella = folder / "cartella.wav";
    // The folder's name ends in .wav, so the extension cannot be what gets it refused.
    std::filesystem::create_directory(cartella);
    struct Case {
        std::string path;
        const char* reason;
    };
    for (const Case& c : {Case{pipe, "It is a pipe or a socket, not a file."},
                          Case{cartella, "It is a folder, not a file."}}) {
        auto form = open(c.path);
        EXPECT_FALSE(form->fileLoaded()) << c.path;
        // The reason differs between the two cases, so the viewer has to tell a pipe from a folder
        // and not just report a failed opening.
        EXPECT_EQ(dialogs.script.messages().last(),
                  QString("The file cannot be opened:\n%1\n\n%2").arg(c.path.c_str(), c.reason));
    }
}

// Zero is the centre of the 16-bit range, so the wave must be a flat line at 1240 twips, half of
// the picture's 2480.
TEST_F(ViewerTest, SilenceIsDrawnOnTheCentreLine) {
    const std::string path = folder / "zeros.wav";
    WriteWav(path, {1, 1, 8000, 16, {}}, 30000, [](int64_t, int) { return 0; });
    auto form = open(path);
    WaveformView* left = picture(*form);
    const int mid = left->pixelAt(0, 1240).y();
    const QImage& image = left->pictureImage();
    // Looks at the whole picture: a highlight pixel off the centre row fails the test and ends it
    // at once.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(x, y) == Highlight()) {
                ASSERT_EQ(y, mid) << x;
            }
        }
    }
    // The loop above would also pass for a picture with no wave at all, so one column is checked
    // for its single pixel.
    EXPECT_EQ(CountColour(left, Highlight(), 300), 1);
}

// A press alone selects up to the last frame, a drag then sets the end, and cancelling returns to
// the whole view. The table, the painted strip and Label19 are followed through these steps.
TEST_F(ViewerTest, PressAndReleaseSelectsFromThereToTheEnd) {
    auto form = open(mono8(8000));
    Press(picture(*form), 5020);
    Release(picture(*form), 5020);
    // 5020 of 10040 twips is half of 8000 frames, shown as 3999 when counted from 0. From there to
    // 7999 is 4001 frames, and the times are rounded: 3999 / 8000 gives 0.5.
    EXPECT_EQ(tableValues(*form), QStringList({"3999", "7999", "4001", "0.5", "1", "0.5"}));
    // The largest power of two within 4001 frames.
    EXPECT_EQ(Text(form.get(), "Label19"), "2048");
    // A drag moves the end; the highlight strip covers the selection.
    Press(picture(*form), 2008);
    Drag(picture(*form), 4016);
    Release(picture(*form), 4016);
    // 2008 and 4016 twips are a fifth and two fifths of the width, so frames 1599 to 3199, both
    // included: 1601.
    EXPECT_EQ(tableValues(*form), QStringList({"1599", "3199", "1601", "0.2", "0.4", "0.2"}));
    WaveformView* left = picture(*form);
    const QRect strip = left->stripPixels();
    EXPECT_EQ(strip.left(), left->pixelAt(2008, 0).x());
    // QRect::right() is the last column inside the strip, so the column under the drag's end
    // belongs to the highlight.
    EXPECT_EQ(strip.right(), left->pixelAt(4016, 0).x());
    // Painted over the picture: the highlight's background inside, the
    // picture's outside.
    const int quiet = left->pixelAt(0, 100).y();  // above the guide lines
    const QImage shown = Painted(left);
    // A few pixels in from one edge and out from the other, to stay clear of the borders
    // themselves.
    EXPECT_EQ(shown.pixelColor(strip.left() + 2, quiet), Highlight());
    EXPECT_EQ(shown.pixelColor(strip.right() + 3, quiet),
              QApplication::palette().color(QPalette::Base));
    // "&Cancel" selects the whole view again.
    click(*form, "Command8");
    // The strip vanishes although the table now lists the whole view: this selection is not drawn
    // as a highlight.
    EXPECT_TRUE(left->stripPixels().isEmpty());
    EXPECT_NE(Painted(left).pixelColor(strip.left() + 2, quiet), Highlight());
    EXPECT_EQ(tableValues(*form), QStringList({"0", "7999", "8000", "0", "1", "1"}));
    // 8000 frames hold 4096 as their largest power of two.
    EXPECT_EQ(Text(form.get(), "Label19"), "4096");
}

// Selects 3000 to 6000 twips, then drags the right edge out with the other button. The cursor
// shows the resize shape only while that drag lasts.
TEST_F(ViewerTest, RightButtonOnTheHighlightMovesAnEdge) {
    auto form = open(mono8(8000));
    Press(picture(*form), 3000);
    Drag(picture(*form), 6000);
    Release(picture(*form), 6000);
    // On the highlighted selection, near its right edge.
    WaveformView* left = picture(*form);
    // 50 twips inside the right edge and far from the left one, so the right edge is the one to
    // move.
    Press(left, 5950, Qt::RightButton);
    EXPECT_EQ(left->cursor().shape(), Qt::SizeHorCursor);
    Drag(left, 8032, Qt::RightButton);
    Release(left, 8032, Qt::RightButton);
    EXPECT_EQ(left->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(Text(form.get(), "Label16(2)"), "0.8");
    // 8032 of 10040 twips is four fifths of the file: frame 6399 and 0.8 seconds.
    EXPECT_EQ(Text(form.get(), "Label16(5)"), "6399");
}

TEST_F(ViewerTest, ZoomRedrawsTotalPlusOneFramesFromBeginning) {
    // A peak at frame 1000 and a dip at frame 1500: after the zoom they are
    // the first and the last frame drawn.
    auto form = open(mono8(8000, [](int64_t f) { return f == 1000 ? 255 : f == 1500 ? 0 : 128; }));
    // Without a selection there is nothing to zoom into, so the click only gives a message.
    click(*form, "Command6");
    EXPECT_EQ(dialogs.script.messages().last(), "No Zoom Selection Made");
    Press(picture(*form), 1255.5);  // frame 1000
    Drag(picture(*form), 1882);     // frame 1499
    Release(picture(*form), 1882);
    // The selection is frames 1000 to 1499. The zoom draws one more than these 500, so the dip at
    // frame 1500 lies outside the selection but inside the zoomed picture.
    ASSERT_EQ(Text(form.get(), "Label16(4)"), "1000");
    ASSERT_EQ(Text(form.get(), "Label16(6)"), "500");
    WaveformView* left = picture(*form);
    // The column is remembered in pixels, because the same column is looked at again after the
    // zoom and after the restore.
    const int peakBefore = left->pixelAt(1255.5, 0).x();
    EXPECT_GT(CountColour(left, Highlight(), peakBefore), 0);
    click(*form, "Command6");
    EXPECT_TRUE(left->stripPixels().isEmpty());
    EXPECT_EQ(Text(form.get(), "Label16(4)"), "1000") << "the table keeps its values";
    const QImage& image = left->pictureImage();
    const QColor top = image.pixelColor(0, 0);
    EXPECT_EQ(top, Highlight()) << "frame 1000 at x = 0 reaches the top";
    // With 501 frames across 10040 twips, frame 1500 is number 500 from the start: 10040 / 501 *
    // 500 = 10019.96, cut to 10019.
    const int dip = left->pixelAt(std::floor(10040.0 / 501 * 500), 0).x();
    bool bottom = false;
    // One column to either side is accepted, since turning twips into pixels may round the dip to
    // a neighbour.
    for (int x = dip - 1; x <= dip + 1; ++x)
        bottom = bottom || image.pixelColor(x, image.height() - 1) == Highlight();
    EXPECT_TRUE(bottom) << "frame 1500 at x = " << dip << " px reaches the bottom";
    // In the zoomed view this column falls near frame 1062, where the signal rests at 128, so a
    // single pixel remains of the earlier peak.
    EXPECT_EQ(CountColour(left, Highlight(), peakBefore), 1) << "only the line at 128 there";
    // A selection in the zoomed view counts frames from Beginning.
    Press(left, 0);
    Release(left, 0);
    // Position 0 now means frame 1000, and the selection ends at 1500, the last frame drawn, not
    // at the end of the file.
    EXPECT_EQ(Text(form.get(), "Label16(4)"), "1000");
    EXPECT_EQ(Text(form.get(), "Label16(5)"), "1500");
    // "&Restore" shows the whole file again and selects it.
    click(*form, "Command7");
    EXPECT_EQ(tableValues(*form), QStringList({"0", "7999", "8000", "0", "1", "1"}));
    // The peak is back in its old column, so the picture itself was redrawn and not only the table
    // reset.
    EXPECT_GT(CountColour(left, Highlight(), peakBefore), 1);
}

}  // namespace
}  // namespace virelo::testing
