// Drawing one sample step of four channels into the trace canvas (with the
// repaint of the dirty strip scheduled), and drawing the whole grid. The
// step's anchor, measured in the same run: the same four segments drawn by
// a QPainter held open on an image of the same size, with two pens made
// once, nothing else.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <array>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/bench_report.h"
#include "traces/trace_display.h"
#include "traces/trace_geometry.h"
#include "traces/trace_panel.h"

using namespace virelo;

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    TracePanel main, channels34;
    main.show();
    TraceCursor cursor;
    AlertLamps lamps;
    TraceDisplay display(main.surfaces(), channels34.surfaces(), lamps);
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
    auto frameAt = [](int n) {
        SampleFrame frame{};
        frame[2] = 128 + (n * 7) % 100 - 50;
        frame[3] = 60 + (n / 50) % 120;
        frame[4] = (n * 13) % 256;
        frame[5] = 200 - (n / 30) % 100;
        return frame;
    };
    constexpr int kBatch = 100;
    constexpr int kBatches = 2000;

    // The anchor's segments: the pixels the program's steps join, taken
    // from the same signals on the same scale.
    CanvasImage& trace = main.surfaces().trace;
    QImage anchorImage(trace.image().size(), QImage::Format_RGB32);
    anchorImage.fill(Qt::black);
    const QPen ripplePen(QColor(255, 255, 0), 0, Qt::SolidLine, Qt::SquareCap);
    const QPen tidePen(QColor(255, 255, 255), 0, Qt::SolidLine, Qt::SquareCap);
    std::vector<QLine> anchorLines;
    {
        TraceCursor geometry;
        geometry.reset(6);
        std::array<int, 4> previous{};
        for (int n = 0; n < kBatch * 50; ++n) {
            if (geometry.pastRightEdge())
                geometry.startScreen(geometry.xStep);
            const SampleFrame frame = frameAt(n);
            for (size_t c = 0; c < 4; ++c) {
                const int y = kTraceHeight - SampleY(frame[c + 2]);
                const int from = n == 0 ? y : previous[c];
                anchorLines.emplace_back(trace.pixelAt(geometry.traceX, from),
                                         trace.pixelAt(geometry.traceXNext, y));
                previous[c] = y;
            }
            geometry.advance();
        }
    }

    std::vector<double> stepUs, anchorUs;
    cursor.reset(6);
    size_t nextLine = 0;
    for (int batch = 0; batch < kBatches; ++batch) {
        auto started = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            if (cursor.pastRightEdge()) {
                cursor.startScreen(cursor.xStep);
                display.drawGrid();
            }
            display.drawSampleStep(frameAt(batch * kBatch + i), settings, cursor);
            cursor.advance();
        }
        stepUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count() /
                         kBatch);
        application.processEvents();  // the repaints, as the event loop would run them

        // The anchor, in turn with the program so that both meet the same
        // machine.
        QPainter painter(&anchorImage);
        painter.setRenderHint(QPainter::Antialiasing, false);
        started = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            for (int c = 0; c < 4; ++c) {
                painter.setPen(c % 2 == 0 ? ripplePen : tidePen);
                painter.drawLine(anchorLines[nextLine]);
                nextLine = (nextLine + 1) % anchorLines.size();
            }
        }
        anchorUs.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - started).count() / kBatch);
    }
    const double step = bench::Percentile(stepUs, 50);
    const double anchor = bench::Percentile(anchorUs, 50);
    bench::Report("draw_step_us", step, "us");
    bench::Report("draw_step_four_qpainter_lines_us", anchor, "us");
    bench::Report("draw_step_vs_qpainter", step / anchor, "x");
    bench::Report("draw_grid_ms", bench::Percentile(gridMs, 50), "ms");
    return 0;
}
