#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "wavanalyser/sample_layout.h"

namespace virelo {

// One drawn position of a waveform: a point (yTop == yBottom) of a line
// through the frames, or the span of a pixel column from the largest value
// (yTop) to the smallest (yBottom) of the frames it covers.
struct TracePoint {
    double x = 0;  // twips across the picture
    int yTop = 0;
    int yBottom = 0;
};

// What a waveform picture shows of a stretch of frames.
struct WaveformTrace {
    // false: a line from point to point, one point per frame (few frames);
    // true: one vertical span per pixel column (more frames than twips).
    bool columns = false;
    std::array<std::vector<TracePoint>, 2> channels;  // left or mono, right
    int64_t framesSeen = 0;
};

// Turns frames, given in file order, into what the pictures draw.
//
// With n frames across a picture W twips wide: when W >= n every frame is a
// point at x = integer part of (W / n * i), joined by lines. Otherwise every
// pixel column shows the smallest and largest value of the frames drawn into
// it (frame i sits at x = W * i / n, in the column nearest to it), and each
// column reaches back to the last value of the one before, so the line stays
// joined and no peak between columns is lost.
class WaveformTracer {
  public:
    WaveformTracer(SampleLayout layout, int64_t frames, double width, int pixelColumns, double mid);

    // The next `count` frames of the stretch, whole frames of FrameBytes().
    void add(const uint8_t* data, int64_t count);
    // What to draw; frames never given (a file that ended early) are not drawn.
    WaveformTrace finish();

    bool wantsColumns() const { return columns_; }

  private:
    void addPoints(const uint8_t* data, int64_t count);
    void addColumns(const uint8_t* data, int64_t count);
    int64_t columnEnd(int64_t column) const;
    void closeColumn();

    SampleLayout layout_;
    int64_t frames_;
    double width_;
    int pixels_;
    double mid_;
    bool columns_;
    int channels_;
    int64_t seen_ = 0;
    // Column state.
    int64_t column_ = 0;
    int64_t columnEnd_ = 0;
    bool columnOpen_ = false;
    std::array<int, 2> min_{};
    std::array<int, 2> max_{};
    std::array<int, 2> last_{};
    WaveformTrace trace_;
};

}  // namespace virelo
