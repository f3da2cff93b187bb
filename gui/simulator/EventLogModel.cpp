/*
 * Lends a list view a run's log without copying it: show() and clear() swap the borrowed pointers
 * inside a model reset, so any attached view fetches the row count again.
 */
#include "gui/simulator/EventLogModel.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace qc::ui {

void EventLogModel::show(const SimulationInput& input, const EventLog& log) {
    beginResetModel();
    input_ = &input;
    log_ = &log;
    endResetModel();
}

void EventLogModel::clear() {
    beginResetModel();
    input_ = nullptr;
    log_ = nullptr;
    endResetModel();
}

int EventLogModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !log_)
        return 0;
    // Rows are ints, so a log longer than INT_MAX lines shows only its first INT_MAX.
    return static_cast<int>(std::min<std::uint64_t>(log_->LineCount(), INT_MAX));
}

QVariant EventLogModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !log_ || !index.isValid() || index.row() >= rowCount())
        return {};
    return QString::fromStdString(log_->Line(*input_, static_cast<std::uint64_t>(index.row())));
}

} // namespace qc::ui
