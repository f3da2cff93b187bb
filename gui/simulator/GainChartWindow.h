#pragma once

#include "simulator/GainChart.h"

#include <QDialog>

#include <string>

class QPushButton;
class QAction;

class QChartView;

namespace qc::ui {

// frmGainChart: the gains of the simulator's last report as a chart, which the user can
// save as a picture or copy. It holds its own copy of the numbers, so that it stays as it
// is while the simulator runs again.
class GainChartWindow : public QDialog {
    Q_OBJECT

public:
    // `poolPath`: the pool the teams come from, beside which Save As suggests the picture.
    GainChartWindow(GainChart gains, QWidget* owner, std::string poolPath = {});

    const GainChart& gains() const { return gains_; }

public slots:
    void saveAs();
    void copy();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GainChart gains_;
    std::string poolPath_;
    QChartView* chvGain = nullptr;
    QPushButton* cmdSaveAs = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace qc::ui
