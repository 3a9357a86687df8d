#pragma once

#include <QSize>

namespace virelo {

// Window and control sizes were designed in twips: 15 twips are one pixel at
// 96 DPI, scaled by the screen's logical DPI.
int TwipsToPixels(int twips);
QSize TwipsToPixels(int widthTwips, int heightTwips);
int PixelsToTwips(int pixels);

}  // namespace virelo
