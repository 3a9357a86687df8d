#pragma once

#include <QColor>
#include <QString>

#include "common/canvas_image.h"
#include "wavanalyser/waveform_trace.h"

namespace virelo {

// The waveform picture's scale: 10040 twips wide, 2480 high for a mono
// file and 1240 for each channel of a stereo one.
constexpr double kWavePictureWidth = 10040;
constexpr double kWaveMonoHeight = 2480;
constexpr double kWaveStereoHeight = 1240;

// The lines under a waveform: the centre line in the picture's ink, two
// guide lines 3/8 of the height above and below it, and for a stereo file
// the channel's name at the top left.
void DrawWaveGuides(CanvasImage& picture, QColor ink, QColor guide, const QString& name);

// One channel's trace: a line from point to point (the first frame a
// point), or each pixel column's span.
void DrawTrace(CanvasImage& picture, const WaveformTrace& trace, int channel, QColor ink);

// The tick marks above the waveform on the picture that holds it: every 100
// twips, 100 twips high, standing on the waveform picture's top edge.
void DrawWaveTickMarks(CanvasImage& holder, double waveTop, QColor ink);

}  // namespace virelo
