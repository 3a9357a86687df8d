#pragma once

#include <QWidget>

#include "acquisition/trace_panel.h"

namespace virelo {

// `Form2`: the window that shows channels 3 and 4 apart, a fixed tool window
// that is not in the task bar.
class ChannelsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ChannelsWindow(QWidget* owner);

    TracePanel& tracePanel() { return *panel_; }
    // Places the window right under the owner window, left edges aligned.
    void placeUnder(const QWidget& owner);

    static constexpr int kWidthTwips = 13485;
    static constexpr int kHeightTwips = 3495;

  private:
    TracePanel* panel_;
};

}  // namespace virelo
