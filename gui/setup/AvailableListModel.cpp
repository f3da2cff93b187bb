/*
 * Exposes the core AvailableList's shown items to a Qt view as checkable rows. It reads text,
 * check state and record number from the list on every call instead of copying them. rows_ holds
 * the row count the view was last told of, and only refilter and sync move it. Between those calls
 * the view and the list can disagree, so inList checks every read against both counts. A check
 * from the view is not applied here; it is emitted as checkRequested with the item's index in the
 * whole list.
 */
#include "gui/setup/AvailableListModel.h"

#include "setup/AvailableList.h"

namespace qc::ui {

AvailableListModel::AvailableListModel(const AvailableList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list), rows_(list.ShownCount()) {}

int AvailableListModel::rowCount(const QModelIndex& parent) const {
    // A list model has only top-level rows, so any valid parent has none.
    return parent.isValid() ? 0 : rows_;
}

bool AvailableListModel::inList(const QModelIndex& index) const {
    // The core list may already be shorter than the rows the view was last told of: a
    // window over this one can delete a profile and refresh before the main window syncs.
    return index.isValid() && index.row() < rows_ && index.row() < list_.ShownCount();
}

QVariant AvailableListModel::data(const QModelIndex& index, int role) const {
    if (!inList(index))
        return {};
    // Rows count only shown items; ShownItem maps the row to the item's index in the whole list
    // before Item reads it.
    const AvailableItem& item = list_.Item(list_.ShownItem(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(item.Text);
    case Qt::CheckStateRole:
        return item.Checked ? Qt::Checked : Qt::Unchecked;
    case Qt::UserRole:
        return item.RecordNumber;
    default:
        return {};
    }
}

bool AvailableListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!inList(index) || role != Qt::CheckStateRole)
        return false;
    // The model holds the list read-only, so true only accepts the edit; the box keeps showing
    // whatever list_ holds until the list changes and sync redraws it.
    emit checkRequested(list_.ShownItem(index.row()), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags AvailableListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

void AvailableListModel::refilter() {
    beginResetModel();
    rows_ = list_.ShownCount();
    endResetModel();
}

void AvailableListModel::sync() {
    // A changed count needs a reset because rows may have gone anywhere. With the same count,
    // dataChanged over rows 0 to rows_-1 redraws in place. An empty list emits nothing, since
    // index(-1) would be invalid.
    if (rows_ != list_.ShownCount()) {
        beginResetModel();
        rows_ = list_.ShownCount();
        endResetModel();
    } else if (rows_ > 0) {
        emit dataChanged(index(0), index(rows_ - 1));
    }
}

} // namespace qc::ui
