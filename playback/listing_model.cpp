/*
 * Serves a recording's listing to a Qt view as a flat, read-only table. The model keeps only a
 * shared pointer to the listing; data() fetches the row asked for and cellText() formats one cell
 * of it, so no text is stored. Swapping the listing resets the whole model.
 */
#include "playback/listing_model.h"

#include <QLocale>
#include <limits>

#include "common/locale_number.h"

namespace virelo {
namespace {

// Digits without thousands separators in the user's locale. The 64-bit parameter also makes a
// stored byte print as a number, not as a character.
QString WholeNumberText(int64_t value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(value));
}

}  // namespace

ListingModel::ListingModel(double voltRange, QObject* parent)
    : QAbstractTableModel(parent), voltRange_(voltRange) {}

// The pointer must change between the two reset calls, because views drop their indexes and ask
// for the row count again around them. A null listing is valid and shows no rows.
void ListingModel::setListing(std::shared_ptr<const RecordingListing> listing) {
    beginResetModel();
    listing_ = std::move(listing);
    endResetModel();
}

void ListingModel::clear() {
    setListing(nullptr);
}

int ListingModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a table.
    if (parent.isValid() || !listing_)
        return 0;
    // A view counts rows in int: 2^31 rows would be a recording of 2.4 years.
    return static_cast<int>(
        std::min<int64_t>(listing_->rowCount(), std::numeric_limits<int>::max()));
}

int ListingModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ListingModel::data(const QModelIndex& index, int role) const {
    // The row is checked against the clamped count, the same one the view was given.
    if (!listing_ || !index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(listing_->row(index.row()), index.column(), voltRange_);
    if (role == Qt::TextAlignmentRole && index.column() == kNumber)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant ListingModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    // Vertical headers and the other roles keep Qt's defaults.
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString ListingModel::columnTitle(int column) {
    switch (column) {
        case kNumber:
            return QStringLiteral("Numero");
        case kRippleValue:
            return QStringLiteral("Valore Increspatura");
        case kRippleVolts:
            return QStringLiteral("Volt Increspatura");
        case kTideValue:
            return QStringLiteral("Valore Marea");
        case kTideVolts:
            return QStringLiteral("Volt Marea");
        case kTime:
            return QStringLiteral("Tempo");
        default:
            return {};
    }
}

// Static and free of the listing, so that column widths can be measured from made-up rows. The
// range matters to the two volt columns only.
QString ListingModel::cellText(const ListingRow& row, int column, double voltRange) {
    switch (column) {
        case kNumber:
            return WholeNumberText(row.number);
        case kRippleValue:
            return WholeNumberText(row.ripple);
        case kRippleVolts:
            return NumberText(SampleVolts(row.ripple, voltRange));
        case kTideValue:
            return WholeNumberText(row.tide);
        case kTideVolts:
            return NumberText(SampleVolts(row.tide, voltRange));
        // kTime has a title but lands here, as does a column out of range.
        default:
            return {};
    }
}

}  // namespace virelo
