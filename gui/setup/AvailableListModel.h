#pragma once

#include <QAbstractListModel>

namespace qc {
class AvailableList;
}

namespace qc::ui {

// lstInclude's items as a view shows them: the texts and check boxes of the items the core's
// Available list shows through its filter, read straight from it. A check by the user is
// not applied here but handed to the window as checkRequested, with the item's index in
// the whole list, which runs the item-check reaction.
class AvailableListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit AvailableListModel(const AvailableList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // To be called after the core changed the list: a changed number of items resets the
    // view, otherwise every row is redrawn in place (keeping the current item and scroll).
    void sync();
    // To be called after the core's filter changed: other items may show in the same rows.
    void refilter();

signals:
    void checkRequested(int row, bool checked);

private:
    bool inList(const QModelIndex& index) const;

    const AvailableList& list_;
    int rows_ = 0;
};

} // namespace qc::ui
