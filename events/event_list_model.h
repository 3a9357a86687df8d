#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "events/detected_event.h"

namespace virelo {

// The events as a table: channel, kind, onset, peak, amplitude (mV), rise
// and half width; the display role holds numbers, so that a sorting proxy
// sorts them as numbers.
class EventListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void setEvents(std::vector<DetectedEvent> events);
    const std::vector<DetectedEvent>& events() const { return events_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<DetectedEvent> events_;
};

}  // namespace virelo
