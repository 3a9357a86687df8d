/*
 * Converts between QColor and numbers that hold red in the lowest byte and blue in the third, and
 * names the colours in that form. Bits above the third byte are ignored on reading.
 */
#pragma once

#include <QColor>
#include <cstdint>

namespace virelo {

// Colours are stored as &H00BBGGRR& values: 0x0080FF is RGB 255, 128, 0.
inline QColor FromVbColour(uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Alpha is dropped, so a translucent colour comes back opaque.
inline uint32_t ToVbColour(QColor colour) {
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

namespace vbcolour {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kDarkGreen = 0x004000;
constexpr uint32_t kAlertOrange = 33023;   // &H000080FF&
// Read from the low byte up: RGB 85, 99, 128.
constexpr uint32_t kGridColour = 8414037;  // &H00806355&
}  // namespace vbcolour

}  // namespace virelo
