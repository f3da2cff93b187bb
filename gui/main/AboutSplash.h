#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace qc {
struct Primary;
}

namespace qc::ui {

// frmAboutSplash: the start-up splash while StartupSplash is set (tmrUnload runs, no
// "Close"), afterwards the About box ("Close" shown, no timer).
class AboutSplash : public QDialog {
    Q_OBJECT

public:
    explicit AboutSplash(const Primary& primary, QWidget* parent = nullptr);

signals:
    // tmrUnload fired: the splash has done its part.
    void unloaded();

public slots:
    void unloadTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* lblVersion = nullptr;
    QLabel* lblClose = nullptr;
    QTimer* tmrUnload = nullptr;
};

} // namespace qc::ui
