// The conversion window: its look, the flow of a conversion from the event
// loop, and how it ends (done, cancelled, refused, failed).

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <filesystem>

#include "recording/recording_file.h"
#include "recording/recording_header.h"
#include "tests/recording/recording_test_support.h"
#include "tests/support/event_pump.h"
#include "tests/support/scripted_dialogs.h"
#include "wav/wav_conversion_window.h"

namespace virelo::testing {
namespace {

// Drives the conversion window through scripted dialogs and checks the start button, the
// please-wait window, the cursor and the folder's contents at each stage. A test writes a
// recording, queues the dialog answers, clicks start and, where a conversion begins, pumps events
// until converting() turns false. The answers have to be queued before the click, because the
// dialogs come up inside it. The script keeps what was shown in order, so the tests can tell a
// message from a question and count both.
const QString kWaitCaption = QStringLiteral("Virelo - attendere elaborazione in corso");

// A recording of dataRecords data records whose samples differ from record
// to record and from channel to channel.
void WriteRecording(const std::string& path, int dataRecords) {
    RecordingFile file;
    ASSERT_TRUE(file.create(path).ok());
    ASSERT_TRUE(
        file.writeRecord(1, BuildHeaderRecord("prova", "05/03/2007 10:00:00:100:0:20")).ok());
    RecordingRecord record;
    // Data records are numbered from 2, since record 1 holds the header: dataRecords = 3 writes
    // records 2, 3 and 4.
    for (int r = 2; r <= dataRecords + 1; ++r) {
        for (int channel = 1; channel <= 4; ++channel) {
            // The remainder keeps a sample within one byte. Record 2, channel 1, j = 1 gives 14 +
            // 50 + 1 = 65, and channel 2 at the same place gives 115, so a mixed-up record or
            // channel changes the output bytes.
            for (int j = 1; j <= kBlockLength; ++j)
                PutSample(record, channel, j, (r * 7 + channel * 50 + j) % 256);
        }
        ASSERT_TRUE(file.writeRecord(r, record).ok());
    }
}

// The window is built on dialogs_ and wait_, so both are declared before it. Members are destroyed
// in reverse order, so the window goes first, while the dialogs, the please-wait window and the
// folder still exist.
class WavConversionWindowTest : public ::testing::Test {
  protected:
    WavConversionWindowTest() : window_(dialogs_, wait_) {}

    QPushButton& start() { return *window_.findChild<QPushButton*>("cmd_startWAV"); }
    // Joins the four signs of a running conversion, so an ending that restores the button but
    // leaves the hourglass or the please-wait window behind still fails.
    bool idle() {
        return start().isEnabled() && !window_.converting() && !wait_.isVisible() &&
               window_.cursor().shape() != Qt::WaitCursor;
    }
    // Chooses path in the dialog, answers the questions that follow, and
    // clicks the start button.
    void convert(const std::string& path, std::initializer_list<bool> answers = {}) {
        // The file answer is queued ahead of the yes/no answers, in the order the window asks for
        // them.
        dialogs_.answerFile(QString::fromStdString(path));
        for (bool yes : answers)
            yes ? dialogs_.answerYes() : dialogs_.answerNo();
        start().click();
    }
    // Gives back PumpUntil's verdict. Tests assert it before they look at the output, which is
    // complete only once the conversion has ended.
    bool finish() {
        return PumpUntil([&] { return !window_.converting(); });
    }

    TempFolder folder_;
    ScriptedDialogs dialogs_;
    WaitWindow wait_;
    WavConversionWindow window_;
};

TEST_F(WavConversionWindowTest, ShowsTheFixedFormatAsDisabledGroups) {
    EXPECT_EQ(window_.windowTitle(), "Virelo - conversione registrazione in file WAV");
    EXPECT_FALSE(window_.isModal());
    EXPECT_EQ(start().text(), "Converti registrazione in file WAV");
    EXPECT_TRUE(start().isEnabled());
    EXPECT_EQ(window_.findChild<QPushButton*>("cmdExit")->text(), "Esci");

    struct Group {
        const char* name;
        QString caption;
        QStringList options;
        QString selected;
    };
    const Group groups[] = {
        {"Frame1", "Hz", {"48000", "44100", "22050", "11025", "8000"}, "8000"},
        {"Frame2", "Channel", {"Mono", "Stereo"}, "Mono"},
        {"Frame3", "Bits", {"8", "16"}, "8"},
    };
    window_.show();
    for (const Group& g : groups) {
        auto* group = window_.findChild<QGroupBox*>(g.name);
        ASSERT_NE(group, nullptr) << g.name;
        EXPECT_EQ(group->title(), g.caption);
        EXPECT_FALSE(group->isEnabled());
        QStringList options;
        QString selected;
        // The texts are compared as a list, so the order of the options counts as well as their
        // wording.
        for (QRadioButton* option : group->findChildren<QRadioButton*>()) {
            options << option->text();
            if (option->isChecked())
                selected = option->text();
        }
        EXPECT_EQ(options, g.options);
        EXPECT_EQ(selected, g.selected);
        // The caption is drawn in dark blue, RGB(0, 0, 192), though disabled.
        const QImage image = group->grab().toImage();
        // Counts dark blue pixels in the top 20 rows, where the caption stands. The limits are
        // loose enough for smoothed letter edges, yet a grey disabled caption has equal red, green
        // and blue and can't pass them.
        int darkBlue = 0;
        for (int y = 0; y < std::min(image.height(), 20); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                darkBlue += c.blue() > 120 && c.red() < 90 && c.green() < 90;
            }
        }
        EXPECT_GT(darkBlue, 5) << g.name;
    }
}

TEST_F(WavConversionWindowTest, ConvertsFromTheEventLoopIntoTheFilesOfCreateRIFF) {
    const std::string recording = folder_.file("prova.txt");
    WriteRecording(recording, 1000);
    window_.show();
    convert(recording);

    // The click has returned: the conversion runs on behind the please-wait
    // window and the hourglass, the start button barred, nothing yet under
    // the final names.
    EXPECT_TRUE(window_.converting());
    EXPECT_FALSE(start().isEnabled());
    EXPECT_TRUE(wait_.isVisible());
    EXPECT_EQ(wait_.windowTitle(), kWaitCaption);
    EXPECT_EQ(window_.cursor().shape(), Qt::WaitCursor);
    EXPECT_FALSE(std::filesystem::exists(folder_.file("prova_Increspatura.wav")));
    // Other work of the program goes on meanwhile.
    bool ranDuring = false;
    // A zero timer fires on a coming pass of the event loop. ranDuring becomes true only if that
    // pass comes before the conversion ends, so a conversion that held the loop to its end would
    // fail here.
    QTimer::singleShot(0, [&] { ranDuring = window_.converting(); });
    window_.enableStart();  // Stop in the main window while converting
    EXPECT_FALSE(start().isEnabled());

    ASSERT_TRUE(finish());
    EXPECT_TRUE(ranDuring);
    EXPECT_TRUE(idle());

    // Just the file dialog and the closing message: with no output file present beforehand, no
    // question about replacing is asked.
    ASSERT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_EQ(dialogs_.shown()[0].kind, ScriptedDialogs::Shown::Kind::OpenFile);
    EXPECT_EQ(dialogs_.shown()[0].text, "Text files (*.TXT)|*.txt");
    EXPECT_EQ(dialogs_.shown()[1].kind, ScriptedDialogs::Shown::Kind::Message);
    EXPECT_EQ(dialogs_.shown()[1].icon, BoxIcon::None);
    EXPECT_EQ(dialogs_.shown()[1].text.toStdString(),
              "Registrazione file wav completa: output wav files => \r\n" +
                  folder_.file("prova_Increspatura.wav") + "\r\n" +
                  folder_.file("prova_Marea.wav"));

    // The expected bytes come from calling CreateRIFF directly on the same recording, in a folder
    // of its own so that the listing checked below stays unaffected.
    TempFolder reference;
    ASSERT_TRUE(CreateRIFF(reference.file("i.wav"), reference.file("m.wav"), recording).ok());
    const std::vector<uint8_t> increspatura = ReadBytes(folder_.file("prova_Increspatura.wav"));
    // A 44-byte WAV header and 512 bytes for each data record: 1000 records make 512,044 bytes.
    EXPECT_EQ(increspatura.size(), 44u + 1000 * 512);
    EXPECT_TRUE(increspatura == ReadBytes(reference.file("i.wav")));
    EXPECT_TRUE(ReadBytes(folder_.file("prova_Marea.wav")) == ReadBytes(reference.file("m.wav")));
    // The whole listing is compared, so a temporary file left behind would show up too.
    EXPECT_EQ(folder_.names(),
              (std::vector<std::string>{"prova.txt", "prova_Increspatura.wav", "prova_Marea.wav"}));
}

TEST_F(WavConversionWindowTest, CancellingTheDialogWritesNothingAndLeavesTheButtonEnabled) {
    WriteRecording(folder_.file("prova.txt"), 2);
    dialogs_.answerCancel();
    start().click();
    // A name of blanks only counts as no choice, just like Cancel. Neither click needs pumping
    // afterwards, since no conversion starts.
    dialogs_.answerFile("   ");
    start().click();
    EXPECT_TRUE(idle());
    EXPECT_EQ(dialogs_.shown().size(), 2u);
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.txt"}));
}

TEST_F(WavConversionWindowTest, FilesOfTheOutputNamesAreReplacedOnlyWhenTheUserSaysSo) {
    const std::string recording = folder_.file("prova.txt");
    WriteRecording(recording, 3);
    // Only one of the two outputs exists beforehand, so exactly one question is expected. The
    // three bytes show whether the file was touched.
    WriteBytes(folder_.file("prova_Marea.wav"), {'m', 'i', 'a'});

    convert(recording, {false});
    EXPECT_TRUE(idle());
    ASSERT_EQ(dialogs_.questions().size(), 1);
    EXPECT_EQ(dialogs_.questions()[0].toStdString(),
              "Il file " + folder_.file("prova_Marea.wav") + " esiste già.\r\nVuoi sostituirlo?");
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_EQ(ReadBytes(folder_.file("prova_Marea.wav")), (std::vector<uint8_t>{'m', 'i', 'a'}));
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.txt", "prova_Marea.wav"}));

    // The same script carries on, but the refused attempt gave no message, so the single message
    // counted below belongs to this run.
    convert(recording, {true});
    ASSERT_TRUE(finish());
    // 44 + 3 * 512 = 1580 bytes: the old three bytes are replaced, not added to.
    EXPECT_EQ(ReadBytes(folder_.file("prova_Marea.wav")).size(), 44u + 3 * 512);
    EXPECT_EQ(dialogs_.messages().size(), 1);
}

// Every way a conversion can fail is told in a message; the window is idle
// again and nothing is left under a final name or a temporary one.
TEST_F(WavConversionWindowTest, AFailureIsReportedAndLeavesTheWindowIdleAndNoFileBehind) {
    const std::string recording = folder_.file("prova.txt");
    WriteRecording(recording, 300);
    struct Case {
        std::string chosen;
        std::string says;
        // Zero sets no limit. The last case allows 44 + 100 * 512 = 51,244 bytes, room for the
        // header and 100 of the 300 records, so the write error comes after output has already
        // been written.
        int64_t fileSizeLimit;
    };
    const Case cases[] = {
        {folder_.file("manca.txt"), "Impossibile aprire la registrazione", 0},
        // A file that is not a recording (whose outputs could not be made
        // in its folder anyway, not even by root).
        {"/proc/version", "Il file /proc/version non è una registrazione", 0},
        // The disk fills up half way through.
        {recording, "Errore di scrittura nel file " + folder_.file("prova_Increspatura.wav"),
         44 + 100 * 512},
    };
    for (const Case& c : cases) {
        // A fresh script for each case keeps the message count and shown().back() to that case
        // alone. It is assigned into the existing object because the window was built with that
        // one.
        dialogs_ = ScriptedDialogs();
        {
            // The limit has to last through finish(), since the writing goes on in the event loop
            // after the click. It ends with this block, before the results are checked.
            std::optional<FileSizeLimit> limit;
            if (c.fileSizeLimit > 0)
                limit.emplace(c.fileSizeLimit);
            convert(c.chosen);
            ASSERT_TRUE(finish());
        }
        EXPECT_TRUE(idle()) << c.chosen;
        ASSERT_EQ(dialogs_.messages().size(), 1) << c.chosen;
        const ScriptedDialogs::Shown& shown = dialogs_.shown().back();
        EXPECT_EQ(shown.icon, BoxIcon::Critical);
        EXPECT_TRUE(shown.text.startsWith("Conversione in formato WAV non riuscita:\r\n"));
        EXPECT_TRUE(shown.text.contains(QString::fromStdString(c.says)))
            << shown.text.toStdString();
        // Only the recording remains, so this also catches a partly written output.
        EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.txt"})) << c.chosen;
    }
}

TEST_F(WavConversionWindowTest, ClosingWhileConvertingAsksAndABrokenOffConversionLeavesNothing) {
    const std::string recording = folder_.file("prova.txt");
    WriteRecording(recording, 1000);
    window_.show();
    convert(recording);
    ASSERT_TRUE(window_.converting());

    // Closing during a conversion asks first. No must leave both the window and the conversion as
    // they were.
    dialogs_.answerNo();
    window_.findChild<QPushButton*>("cmdExit")->click();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_TRUE(window_.converting());
    ASSERT_EQ(dialogs_.questions().size(), 1);

    dialogs_.answerYes();
    window_.findChild<QPushButton*>("cmdExit")->click();
    EXPECT_FALSE(window_.isVisible());
    // Checked without pumping: after Yes the conversion has to be over by the time the click
    // returns.
    EXPECT_TRUE(idle());
    EXPECT_TRUE(PumpUntil([] { return true; }));
    // Breaking off was the user's own choice, so neither the success nor the failure message
    // appears.
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_EQ(folder_.names(), (std::vector<std::string>{"prova.txt"}));
}

TEST(Conv2WAVLifetime, AWindowGoneMidConversionTakesItsFilesAndThePleaseWaitWindowWithIt) {
    TempFolder folder;
    const std::string recording = folder.file("prova.txt");
    WriteRecording(recording, 1000);
    ScriptedDialogs dialogs;
    WaitWindow wait;
    {
        // The window is a local of this inner block instead of a fixture member, so that it is
        // destroyed mid-conversion while the folder, the dialogs and the please-wait window
        // outlive it. No events are pumped afterwards: the destructor itself has to hide the
        // please-wait window and remove the unfinished files.
        WavConversionWindow window(dialogs, wait);
        dialogs.answerFile(QString::fromStdString(recording));
        window.findChild<QPushButton*>("cmd_startWAV")->click();
        ASSERT_TRUE(window.converting());
        ASSERT_TRUE(wait.isVisible());
    }
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"prova.txt"}));
}

}  // namespace
}  // namespace virelo::testing
