// CanvasImage draws lines of each pen with a painter of their own; the
// pixels must be those of one painter that changes its pen for every line,
// in the order the lines were asked for, whatever else is drawn between.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <cmath>
#include <random>
#include <vector>

#include "common/canvas_image.h"

namespace virelo::testing {
namespace {

constexpr int kWidth = 853, kHeight = 200;
constexpr double kScaleWidth = 12000, kScaleHeight = 6000;

// The drawing as one painter makes it, from the same pixel coordinates.
class OnePainter {
  public:
    explicit OnePainter(QColor back) : image_(kWidth, kHeight, QImage::Format_RGB32), back_(back) {
        image_.fill(back);
    }
    void line(QPoint a, QPoint b, QColor colour, int width) {
        QPainter p(&image_);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(colour);
        pen.setWidth(width == 1 ? 0 : width);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLine(a, b);
    }
    void fill(QRect rect, QColor colour) {
        QPainter p(&image_);
        p.fillRect(rect, colour);
    }
    void clear() { image_.fill(back_); }
    const QImage& image() const { return image_; }

  private:
    QImage image_;
    QColor back_;
};

// Where a user point falls: the whole scale spans the pixels, rounded
// halves away from zero (std::lround).
QPoint PixelOf(double x, double y) {
    const double xFactor = (kWidth - 1) / kScaleWidth, yFactor = (kHeight - 1) / kScaleHeight;
    return {static_cast<int>(std::lround(x * xFactor)), static_cast<int>(std::lround(y * yFactor))};
}

// The first pixel that differs, or "".
std::string FirstDifference(const QImage& actual, const QImage& expected) {
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(actual.pixel(x, y)) + " instead of " +
                       std::to_string(expected.pixel(x, y));
            }
        }
    }
    return "";
}

TEST(CanvasImageLines, ManyPensInTurnGiveThePixelsOfOnePainter) {
    const QColor back(0, 64, 0);
    CanvasImage canvas(QSize(kWidth, kHeight), kScaleWidth, kScaleHeight, back);
    OnePainter reference(back);
    // More colours than the canvas keeps painters for, so pens also make
    // way and come back; widths 1 and 2; lines that leave the picture,
    // single points, and fills and clears between them.
    const std::vector<QColor> colours = {
        Qt::yellow, Qt::white,   QColor(255, 128, 0), Qt::red,   Qt::blue,     Qt::cyan,
        Qt::gray,   Qt::magenta, QColor(10, 20, 30),  Qt::black, Qt::darkBlue, QColor(1, 2, 3)};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(-600, 12600), y(-300, 6300), near(-400, 400);
    std::uniform_int_distribution<size_t> colour(0, colours.size() - 1);
    std::uniform_int_distribution<int> action(0, 99);
    for (int i = 0; i < 20000; ++i) {
        const int what = action(random);
        if (what == 0) {
            canvas.clear();
            reference.clear();
        } else if (what <= 2) {
            const double x1 = x(random), y1 = y(random);
            const double x2 = x1 + near(random) * 5, y2 = y1 + near(random) * 5;
            const QColor c = colours[colour(random)];
            canvas.fillRect(x1, y1, x2, y2, c);
            reference.fill(QRect(PixelOf(std::min(x1, x2), std::min(y1, y2)),
                                 PixelOf(std::max(x1, x2), std::max(y1, y2))),
                           c);
        } else if (what == 3) {
            // The caller looks at the drawing (as a repaint does) between lines.
            ASSERT_EQ(FirstDifference(canvas.image(), reference.image()), "") << "step " << i;
        } else {
            // Mostly short segments of neighbouring steps, as the traces draw.
            const double x1 = x(random), y1 = y(random);
            const bool longLine = what >= 95;
            const double x2 = longLine ? x(random) : x1 + std::abs(near(random)) / 20;
            const double y2 = longLine ? y(random) : y1 + near(random) * 4;
            const QColor c = colours[what % 4 == 0 ? colour(random) : (what % 2 ? 0 : 1)];
            const int width = what % 17 == 0 ? 2 : 1;
            canvas.line(x1, y1, x2, y2, c, width);
            reference.line(PixelOf(x1, y1), PixelOf(x2, y2), c, width);
        }
    }
    EXPECT_EQ(FirstDifference(canvas.image(), reference.image()), "");
}

TEST(CanvasImageLines, ACopyOfTheDrawingKeepsItsPixelsWhileDrawingGoesOn) {
    CanvasImage canvas(QSize(100, 51), 99, 50, Qt::black);  // one pixel per unit
    canvas.line(0, 10, 99, 10, Qt::yellow, 1);
    const QImage copy = canvas.image();  // shares the pixels until one side changes
    canvas.line(0, 20, 99, 20, Qt::white, 1);
    canvas.line(0, 30, 99, 30, Qt::yellow, 1);
    const QImage& now = canvas.image();
    EXPECT_EQ(copy.pixel(50, 10), QColor(Qt::yellow).rgb());
    EXPECT_EQ(copy.pixel(50, 20), QColor(Qt::black).rgb());
    EXPECT_EQ(copy.pixel(50, 30), QColor(Qt::black).rgb());
    EXPECT_EQ(now.pixel(50, 10), QColor(Qt::yellow).rgb());
    EXPECT_EQ(now.pixel(50, 20), QColor(Qt::white).rgb());
    EXPECT_EQ(now.pixel(50, 30), QColor(Qt::yellow).rgb());
}

TEST(CanvasImageLines, ANewSizeStartsAFreshDrawingWithThePensStillWorking) {
    CanvasImage canvas(QSize(100, 50), 100, 50, Qt::black);
    canvas.line(0, 10, 99, 10, Qt::yellow, 1);
    canvas.resize(QSize(200, 80));
    canvas.line(0, 25, 100, 25, Qt::yellow, 1);
    const QImage& image = canvas.image();
    ASSERT_EQ(image.size(), QSize(200, 80));
    EXPECT_EQ(image.pixel(100, 10 * 79 / 50), QColor(Qt::black).rgb());
    EXPECT_EQ(image.pixel(100, canvas.pixelAt(0, 25).y()), QColor(Qt::yellow).rgb());
}

}  // namespace
}  // namespace virelo::testing
