#pragma once

#include "simulator/Simulation.h"

#include <QAbstractListModel>

namespace qc::ui {

// The lines of a run's log, each made only when the view asks for it: a log may hold
// millions of lines, far more than a text box can hold.
class EventLogModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // The log of a completed run over `input`; both must outlive the model or a clear().
    void show(const SimulationInput& input, const EventLog& log);
    void clear();
    bool empty() const { return log_ == nullptr || log_->LineCount() == 0; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const SimulationInput* input_ = nullptr;
    const EventLog* log_ = nullptr;
};

} // namespace qc::ui
