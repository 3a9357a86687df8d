/*
 * Shows a list of events as a flat, read-only table of seven columns, one row per event in the
 * order given. Each new list replaces the old one whole within a model reset, so views drop their
 * indexes to the earlier rows. The column numbers in data and the captions in headerData must stay
 * in step.
 */
#include "events/event_list_model.h"

#include <cmath>

namespace virelo {
namespace {

double Rounded(double value, double unit) {
    return std::round(value / unit) * unit;
}

}  // namespace

void EventListModel::setEvents(std::vector<DetectedEvent> events) {
    beginResetModel();
    events_ = std::move(events);
    endResetModel();
}

int EventListModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(events_.size());
}

int EventListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 7;
}

QVariant EventListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const DetectedEvent& event = events_[static_cast<size_t>(index.row())];
    if (role == Qt::TextAlignmentRole)
        return index.column() == 1 ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
        case 0:
            return event.channel;
        case 1:
            // Passing data() alone drops the length, which works because the captions are
            // null-terminated literals.
            return QString::fromUtf8(EventKindCaption(event.kind).data());
        case 2:
            return event.onsetSeconds;
        case 3:
            return event.peakSeconds;
        case 4:
            // 0.0234375 V becomes 23.4375 mV and shows as 23.4, still a number.
            return Rounded(event.amplitudeVolts * 1000, 0.1);
        case 5:
            return Rounded(event.riseSeconds, 0.001);
        // Column 6, the half width.
        default:
            return Rounded(event.halfWidthSeconds, 0.001);
    }
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    static const char* const kCaptions[] = {"Canale",          "Tipo",          "Inizio (s)",
                                            "Picco (s)",       "Ampiezza (mV)", "Salita (s)",
                                            "Semiampiezza (s)"};
    return section >= 0 && section < 7 ? QString::fromUtf8(kCaptions[section]) : QVariant();
}

}  // namespace virelo
