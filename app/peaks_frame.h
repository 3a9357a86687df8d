#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <optional>

#include "traces/alert_lamps_widget.h"

namespace virelo {

// "Picchi increspature": the trigger check box "attiva trig", the level list
// `lst_trigger` (1 to 4 grid cells, "3" chosen at start-up), "Cerca >" and
// the alert lamps.
class PeaksFrame : public QGroupBox {
    Q_OBJECT
  public:
    PeaksFrame();

    AlertLampsWidget& lamps() { return *lamps_; }
    bool triggerOn() const { return trigger_->isChecked(); }
    // The number of grid cells chosen in the list; 3 when none is.
    int triggerCells() const;
    // The same, or nothing when no item is chosen.
    std::optional<int> chosenLevel() const;
    // Fills the list with 1 to 4 and chooses "3".
    void fillLevels();
    void setSearchEnabled(bool enabled) { search_->setEnabled(enabled); }

  signals:
    void triggerChanged();
    void searchClicked();

  private:
    QCheckBox* trigger_;
    QListWidget* levels_;
    QPushButton* search_;
    AlertLampsWidget* lamps_;
};

}  // namespace virelo
