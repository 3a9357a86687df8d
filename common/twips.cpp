/*
 * Converts between twips and pixels at the primary screen's logical DPI, read anew at each call.
 * Without an application or a screen it assumes 96 DPI.
 */
#include "common/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace virelo {
namespace {

double PixelsPerTwip() {
    double dpi = 96.0;
    if (QGuiApplication::instance() != nullptr) {
        if (QScreen* screen = QGuiApplication::primaryScreen())
            dpi = screen->logicalDotsPerInch();
    }
    // At 144 DPI this is 0.1, so 6600 twips become 660 pixels.
    return dpi / 96.0 / 15.0;
}

}  // namespace

int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips * PixelsPerTwip()));
}

QSize TwipsToPixels(int widthTwips, int heightTwips) {
    return {TwipsToPixels(widthTwips), TwipsToPixels(heightTwips)};
}

int PixelsToTwips(int pixels) {
    return static_cast<int>(std::lround(pixels / PixelsPerTwip()));
}

}  // namespace virelo
