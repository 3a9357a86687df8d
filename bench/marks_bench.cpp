// Marks as the window handles them: a click on the traces until its row is
// stored, and " Mark >" among 1,000 marks of a playing recording until the
// new screen's first step is drawn (grid and trace on images, as the window
// draws them).

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>

#include "annotations/annotation_db.h"
#include "app/mark_controller.h"
#include "app/playback_controller.h"
#include "bench/bench_recording.h"
#include "bench/bench_report.h"
#include "bench/offscreen_trace_drawing.h"

using namespace virelo;

namespace {

constexpr int kRecords = 7030;  // ten hours at 100 samples per second
constexpr int kMarks = 1000;
constexpr int kMarkSpacing = 7;

// Draws what playback hands it, as the window does, and notes when a screen
// begins and its first step is drawn.
class DrawingSink : public bench::OffscreenTraceDrawing {
  public:
    using OffscreenTraceDrawing::OffscreenTraceDrawing;
    void startNewScreen() override {
        OffscreenTraceDrawing::startNewScreen();
        screenStarted = true;
    }
    void drawStep(const SampleFrame& frame, TraceCursor& cursor) override {
        OffscreenTraceDrawing::drawStep(frame, cursor);
        if (screenStarted && !firstStepDrawn) {
            firstStepDrawn = true;
            drawnAt = std::chrono::steady_clock::now();
        }
    }
    bool screenStarted = false;
    bool firstStepDrawn = false;
    std::chrono::steady_clock::time_point drawnAt;
};

// Every question answered No, every dialog cancelled.
class NoDialogs final : public Dialogs {
  public:
    bool askYesNo(const QString&, BoxIcon, DefaultAnswer, const QString&) override { return false; }
    void inform(const QString&, BoxIcon, const QString&) override {}
    QString openFile(const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&) override { return {}; }
    std::optional<QString> inputText(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QColor> chooseColour(QColor) override { return std::nullopt; }
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const std::string recording = folder.path().toStdString() + "/marche.txt";
    if (!bench::WriteBenchRecording(recording, kRecords, [](int, int channel, int j) {
            return 128 + ((j * 37 * channel) % 60) - 30;
        }))
        return 1;

    RunState run;
    CurrentRecording current;
    NoDialogs dialogs;
    AnnotationDb db(folder.path().toStdString());
    if (!db.checkAnnotationDb().ok())
        return 1;
    MarkBook book(db);
    DrawingSink sink;
    ScreenPager pager(&sink);
    MarkController marks(MarkController::Parts{run, current, dialogs, book, pager});
    current.choose(recording, "marche.txt");

    // Clicks on screens without a mark: each adds its row (and asks for a
    // comment, answered No).
    std::vector<double> clickMs;
    for (int i = 0; i < kMarks; ++i) {
        pager.setScreenStartRecord(2 + i * kMarkSpacing);
        auto started = std::chrono::steady_clock::now();
        marks.traceClicked(true);
        clickMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
    }

    // " Mark >" during a playback at full speed, from screen to screen.
    SteadyClock clock;
    ElapsedClock timer(clock);
    PlaybackController playback(
        PlaybackController::Parts{run, current, dialogs, db, timer, pager, nullptr});
    QObject::connect(&marks, &MarkController::jumpWanted, &playback,
                     &PlaybackController::jumpToRecord);
    playback.setSpeed(0);
    playback.playRecording();
    std::vector<double> jumpMs;
    for (int i = 0; i < 200; ++i) {
        application.processEvents();
        sink.screenStarted = sink.firstStepDrawn = false;
        QElapsedTimer waited;
        waited.start();
        auto clicked = std::chrono::steady_clock::now();
        marks.jumpToNextMark();
        while (!sink.firstStepDrawn && waited.elapsed() < 5000)
            application.processEvents();
        jumpMs.push_back(std::chrono::duration<double, std::milli>(sink.drawnAt - clicked).count());
    }
    run.requestStop();
    application.processEvents();
    bench::Report("mark_click_ms", bench::Percentile(clickMs, 50), "ms");
    bench::Report("mark_jump_ms", bench::Percentile(jumpMs, 50), "ms");
    return 0;
}
