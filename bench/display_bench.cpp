// Drawing one sample step of four channels into the trace canvas (with the
// repaint of the dirty strip scheduled), and drawing the whole grid.

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "acquisition/trace_display.h"
#include "acquisition/trace_panel.h"
#include "bench/bench_report.h"
#include "common/trace_geometry.h"

using namespace virelo;

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    TracePanel main, channels34;
    main.show();
    TraceCursor cursor;
    AlertLamps lamps;
    TraceDisplay display(main.surfaces(), channels34.surfaces(), cursor, lamps);
    StepSettings settings;
    settings.triggerOn = true;

    using Clock = std::chrono::steady_clock;
    std::vector<double> gridMs;
    for (int i = 0; i < 200; ++i) {
        auto started = Clock::now();
        display.drawGrid();
        gridMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        application.processEvents();
    }

    // Signals that wander over the whole range so every kind of segment,
    // lamp and trigger colour is drawn.
    SampleFrame frame{};
    std::vector<double> stepUs;
    constexpr int kBatch = 100;
    cursor.reset(6);
    for (int batch = 0; batch < 2000; ++batch) {
        auto started = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            int n = batch * kBatch + i;
            frame[2] = 128 + (n * 7) % 100 - 50;
            frame[3] = 60 + (n / 50) % 120;
            frame[4] = (n * 13) % 256;
            frame[5] = 200 - (n / 30) % 100;
            if (cursor.pastRightEdge()) {
                cursor.startScreen(cursor.xStep);
                display.drawGrid();
            }
            display.drawSampleStep(frame, settings);
        }
        stepUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count() /
                         kBatch);
        application.processEvents();  // the repaints, as the event loop would run them
    }
    bench::Report("draw_step_us", bench::Percentile(stepUs, 50), "us");
    bench::Report("draw_grid_ms", bench::Percentile(gridMs, 50), "ms");
    return 0;
}
