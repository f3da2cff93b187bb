#include "OpenedWindows.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <utility>

namespace qc::test {

OpenedWindows::OpenedWindows(QStringList watched) : watched_(std::move(watched)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

void OpenedWindows::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !watched_.contains(modal->objectName()))
        return;
    names_ << modal->objectName();
    // done() ends exec() at once, where close() could first ask a question of its own.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

} // namespace qc::test
