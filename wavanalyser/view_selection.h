#pragma once

#include <cstdint>
#include <optional>

namespace virelo {

// The stretch of the file a viewer draws now.
struct ViewRange {
    int64_t firstFrame = 0;  // ViewFirstSample, 0-based
    int64_t frames = 0;      // ViewSamples
    double seconds = 0;      // ViewSeconds
    int64_t startMs = 0;     // ViewStartMs

    // ViewStartMs + ViewSeconds x 1000, as a whole millisecond.
    int64_t endMs() const;
    int64_t lastFrame() const { return firstFrame + frames - 1; }
};

// The selection: its times, and the frames the selection table shows.
struct Selection {
    int64_t startMs = 0;   // SelStartMs
    int64_t endMs = 0;     // SelEndMs
    bool inTable = false;  // the table shows values
    int64_t beginning = 0;
    int64_t end = 0;

    int64_t total() const { return end - beginning + 1; }
    int64_t totalMs() const { return endMs - startMs; }
};

// The highlight strips over the waveform, in twips across the picture.
struct Strip {
    bool shown = false;
    double left = 0;
    double width = 0;
    double right() const { return left + width; }
};

enum class PictureSurface { Left, LeftHighlight, Right, RightHighlight };
enum class MouseButton { Left, Right };

// The analysis size for a selection of `total` frames: 32 up to 32 frames,
// else the largest power of two strictly below total, at most 32768.
// Nothing when there is no selection.
std::optional<int> AnalysisSize(std::optional<int64_t> total);

// Selecting with the mouse on the waveform pictures, W twips wide.
// Coordinates are twips across the left (or mono) picture; the highlight
// pictures use the same ones. x outside 0..W is taken as the nearest edge.
//
// Left button: a press starts a selection from x to the end of the view, a
// drag to the right of its start moves its end. Right button: a press near
// an edge of a shown selection grabs that edge, a drag moves it, keeping the
// selection at least 50 twips wide. Releasing any button lets an edge go.
class SelectionModel {
  public:
    explicit SelectionModel(double width) : width_(width) {}

    double width() const { return width_; }
    const ViewRange& view() const { return view_; }
    const Selection& selection() const { return selection_; }
    const Strip& strip() const { return strip_; }
    bool movingEdge() const { return edge_ != Edge::None; }

    // Forgets the selection and the view (the viewer emptied).
    void reset();
    // A new view; the selection's times and table are left as they are.
    void setView(const ViewRange& view) { view_ = view; }
    void setSelection(const Selection& selection) { selection_ = selection; }
    void hideStrip() { strip_ = Strip{}; }

    // The time (ms) and the frame under x.
    int64_t timeAt(double x) const;
    int64_t frameAt(double x) const;

    // Each returns true when the selection changed.
    bool press(MouseButton button, PictureSurface surface, double x);
    bool drag(bool leftHeld, bool rightHeld, double x);
    void release();

    // "&Cancel": the whole view selected, the strips hidden; the table, when
    // it shows values, shows the view's frames.
    void selectWholeView();

  private:
    enum class Edge { None, Left, Right };

    double clamp(double x) const;
    void startSelection(double x);
    bool grabEdge(PictureSurface surface, double x);

    double width_;
    ViewRange view_;
    Selection selection_;
    Strip strip_;
    Edge edge_ = Edge::None;
    double anchor_ = 0;
    std::optional<double> lastDragX_;
};

// The frames [first, first + count) that play a millisecond range.
struct FrameRange {
    int64_t first = 0;
    int64_t count = 0;
};
FrameRange PlayFrames(int64_t startMs, int64_t endMs, uint32_t sampleRate, int64_t fileFrames);

// "&Zoom": the view of Total + 1 frames from Beginning, starting at the
// selection's start time, never past the last frame of the file.
ViewRange ZoomedView(const Selection& selection, uint32_t sampleRate, int64_t fileFrames);

}  // namespace virelo
