#pragma once

#include <QLabel>
#include <QWidget>
#include <array>

#include "traces/trace_display.h"

namespace virelo {

// The two columns of five alert lamps, `lbl_alert` (left) and
// `lbl_alertPerm` (right), index 0 at the top: white, or orange when lit.
class AlertLampsWidget : public QWidget {
    Q_OBJECT
  public:
    explicit AlertLampsWidget(QWidget* parent = nullptr);
    void show(const AlertLamps& lamps);

  private:
    std::array<QLabel*, 5> screen_{};
    std::array<QLabel*, 5> permanent_{};
};

}  // namespace virelo
