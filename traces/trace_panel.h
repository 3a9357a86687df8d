#pragma once

#include <QWidget>

#include "common/canvas.h"
#include "traces/trace_display.h"

namespace virelo {

// The black panel `Picture2` with the dark green trace area `Picture1` at its
// left edge, sized and scaled as both windows use them.
class TracePanel : public QWidget {
    Q_OBJECT
  public:
    explicit TracePanel(QWidget* parent = nullptr);

    Canvas& panel() { return *panel_; }
    Canvas& trace() { return *trace_; }
    TraceSurfaces surfaces();

  private:
    Canvas* panel_;
    Canvas* trace_;
};

}  // namespace virelo
