#pragma once

#include <QColor>
#include <vector>

#include "common/canvas_image.h"
#include "wavanalyser/frequency_geometry.h"

namespace virelo {

// The analyser's picture: cleared, the black baseline, the green curve when
// there is one, and the ruler with its ticks, circles and labels in the
// picture's ink.
void DrawSpectrumPicture(CanvasImage& picture, const std::vector<SpectrumPoint>& curve, QColor ink);

}  // namespace virelo
