#pragma once

#include <QMainWindow>

namespace qc {
struct Primary;
}

namespace qc::ui {

// frmMain: the hub from which every other window opens.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(Primary& primary, QWidget* parent = nullptr);

private:
    Primary& primary_;
};

} // namespace qc::ui
