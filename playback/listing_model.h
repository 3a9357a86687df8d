#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <memory>

#include "common/sample_frame.h"
#include "playback/recording_listing.h"

namespace virelo {

// The table of the listing window, made row by row when the view asks for a
// row: a recording of any length shows at once and costs 200 bytes a data
// record, not a widget item a sample. Numbers are written as the shortest
// decimal text in the user's locale.
class ListingModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        kNumber,
        kRippleValue,
        kRippleVolts,
        kTideValue,
        kTideVolts,
        kTime,
        kColumnCount
    };

    explicit ListingModel(double voltRange = kVoltRange, QObject* parent = nullptr);

    // Shows the rows of a listing, replacing any earlier ones.
    void setListing(std::shared_ptr<const RecordingListing> listing);
    // Removes every row.
    void clear();
    double voltRange() const { return voltRange_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The header of a column: "Numero", "Valore Increspatura", ...
    static QString columnTitle(int column);
    // The text of a cell: the row number, a stored byte, its volts at
    // voltRange; the time column stays empty.
    static QString cellText(const ListingRow& row, int column, double voltRange);

  private:
    double voltRange_;
    std::shared_ptr<const RecordingListing> listing_;
};

}  // namespace virelo
