#pragma once

#include <QWidget>

#include "traces/trace_panel.h"

namespace virelo {

// `Form2`: the window that shows channels 3 and 4 apart, a fixed tool window
// that is not in the task bar.
class ChannelsWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ChannelsWindow(QWidget* owner);

    TracePanel& tracePanel() { return *panel_; }
    // Places the window right under the owner window, left edges aligned;
    // right of `beside` when that window is shown there, so that the two
    // never cover each other.
    void placeUnder(const QWidget& owner, const QWidget* beside = nullptr);

  signals:
    // The close box was used (the window hides, its drawing kept).
    void closedByUser();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    TracePanel* panel_;
};

}  // namespace virelo
