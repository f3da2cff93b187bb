#include "ModalDriver.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>

#include <utility>

namespace qc::test {
namespace {

constexpr int PollMs = 10;

// Closes a modal window without asking anything: done() ends exec() at once, where
// reject() or close() could first ask a question of its own that nobody scripted.
void Dismiss(QWidget* modal) {
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->close();
}

// Every modal window still open, innermost first; each would keep its exec() waiting.
void DismissAll() {
    QWidget* last = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal == last)
            break; // it refused to close; nothing more can be done here
        last = modal;
        Dismiss(modal);
    }
}

} // namespace

ModalDriver::Target::Target(const char* objectName) : Target(QString::fromLatin1(objectName)) {}

ModalDriver::Target::Target(const QString& objectName)
    : Target(objectName, [objectName](const QWidget* w) { return w->objectName() == objectName; }) {
}

ModalDriver::Target::Target(QString description, std::function<bool(const QWidget*)> matches)
    : description(std::move(description)), matches(std::move(matches)) {}

ModalDriver::ModalDriver(Target target, Action action, std::source_location where)
    : target_(std::move(target)), action_(std::move(action)), where_(where) {
    timer_.setInterval(PollMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

ModalDriver::~ModalDriver() {
    timer_.stop();
    // A failure already told (here or by a check in the action) needs no second one.
    if (!acted_ && !failed_ && !QTest::currentTestFailed())
        fail(QStringLiteral("the %1 window never opened as a modal window")
                 .arg(target_.description));
}

void ModalDriver::poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !target_.matches(modal)) {
        waitedMs_ += PollMs;
        if (waitedMs_ < TimeOutMs)
            return;
        timer_.stop();
        fail(modal ? QStringLiteral("waited for the %1 window, but %2 (%3) is the modal window")
                         .arg(target_.description, modal->objectName(),
                              QString::fromLatin1(modal->metaObject()->className()))
                   : QStringLiteral("the %1 window did not open").arg(target_.description));
        DismissAll();
        return;
    }
    timer_.stop();
    const bool failedBefore = QTest::currentTestFailed();
    action_(modal);
    if (QTest::currentTestFailed() && !failedBefore) {
        // The failed check has told why; only its window needs closing.
        failed_ = true;
        DismissAll();
        return;
    }
    if (QApplication::activeModalWidget() == modal && modal->isVisible()) {
        fail(QStringLiteral("the %1 window stayed open after the test's action")
                 .arg(target_.description));
        DismissAll();
        return;
    }
    acted_ = true;
}

void ModalDriver::fail(const QString& why) {
    failed_ = true;
    QTest::qFail(qPrintable(QStringLiteral("ModalDriver: ") + why), where_.file_name(),
                 int(where_.line()));
}

} // namespace qc::test
