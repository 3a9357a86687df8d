// Shows the waveform viewer on a stereo file with a selection and a play
// line, and saves a picture of it (not run by the tests):
//   wav_viewer_preview OUT.png

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <filesystem>

#include "tests/support/temp_folder.h"
#include "tests/wavanalyser/viewer_harness.h"
#include "tests/wavanalyser/wav_bytes.h"
#include "wavanalyser/wav_form.h"

namespace {

// A press, a drag and a release at these fractions of the picture's width.
void Select(QWidget* picture, double from, double to) {
    auto send = [&](QEvent::Type type, double fraction, Qt::MouseButton button,
                    Qt::MouseButtons held) {
        const QPointF at(fraction * picture->width(), picture->height() / 2.0);
        QMouseEvent event(type, at, picture->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace virelo;
    using namespace virelo::testing;
    QApplication application(argc, argv);
    virelo::testing::TempFolder folder;
    // A long path, as files in a lab's folders have.
    const std::string deep =
        folder.path() + "/Registrazioni della serra sperimentale/2026/dicembre/salvia officinalis";
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/salvia_Increspatura.wav";
    WriteWav(path, {1, 2, 8000, 16, {}}, 16000, [](int64_t frame, int channel) {
        const double t = static_cast<double>(frame) / 8000;
        return static_cast<int>(channel == 0 ? 20000 * std::sin(2 * M_PI * 3 * t) * std::exp(-t)
                                             : 9000 * std::sin(2 * M_PI * 11 * t));
    });
    WatchedDialogs dialogs;
    FakePlayers players;
    WavForm form(dialogs, players.factory()());
    form.show();
    form.loadFile(QString::fromStdString(path));
    Select(Child(&form, "Picture2"), 0.3, 0.6);
    Child<QPushButton>(&form, "Command1")->click();
    players.last().reach(300);
    application.processEvents();
    const bool saved = form.grab().save(argc > 1 ? argv[1] : "wav_viewer.png");
    return saved ? 0 : 1;
}
