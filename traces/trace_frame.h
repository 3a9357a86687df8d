#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>

#include "traces/trace_geometry.h"
#include "traces/trace_panel.h"

namespace virelo {

// The top of the main window: the black panel `Picture2` with the trace
// area `Picture1`, the channels 3 and 4 button, the two scale labels, and
// the scroll bar `HScroll1` under the panel.
class TraceFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TraceFrame(QWidget* parent = nullptr);

    TracePanel& panel() { return *panel_; }

    // "20 Secondi per grafico", "1 Secondi per quadretto".
    void showScaleLabels(const ScaleLabelValues& values);

    // The scroll bar's range and value, set without being taken as a jump.
    // The minimum stays 1 (0 only while the maximum is 0).
    void setScrollRange(int maximum);
    // Shows a record on the scroll bar, raising its maximum when needed.
    void showScrollRecord(int64_t record);
    void setScrollEnabled(bool enabled) { scroll_->setEnabled(enabled); }
    // A note on the recorder under the traces, in orange, that blocks
    // nothing; an empty text takes it away.
    void showNotice(const QString& text);

  signals:
    void channelsButtonClicked();
    // A click on the panel around the trace area.
    void panelClicked();
    // A click on the trace area, in its units.
    void traceClicked(QPointF point);
    // The user moved the scroll bar to a record.
    void scrolledTo(int record);

  private:
    TracePanel* panel_;
    QToolButton* channelsButton_;
    QLineEdit* secondsPerScreen_;
    QLineEdit* secondsPerCell_;
    QLabel* notice_;
    QScrollBar* scroll_;
};

}  // namespace virelo
