#pragma once

#include <QString>
#include <QTimer>

#include <functional>
#include <source_location>

class QWidget;

namespace qc::test {

// Drives a modal window that the code under test opens with exec(): create it just before
// the call that opens the window. It looks on a short timer for the expected window to
// become the active modal widget, then runs the test's action on it (fill in fields,
// click a button). The action must close the window; when a check in the action fails,
// when the window stays open after it, or when the window never comes, the driver closes
// whatever modal window is open, so exec() returns and the test ends instead of waiting
// for ever. Its destructor fails the test if it never acted.
class ModalDriver {
public:
    // Which modal widget to drive: by object name, or by type with `of<T>()`.
    struct Target {
        Target(const char* objectName);
        Target(const QString& objectName);
        template <class T> static Target of() {
            return Target(QString::fromLatin1(T::staticMetaObject.className()),
                          [](const QWidget* w) { return qobject_cast<const T*>(w) != nullptr; });
        }

        QString description;
        std::function<bool(const QWidget*)> matches;

    private:
        Target(QString description, std::function<bool(const QWidget*)> matches);
    };

    using Action = std::function<void(QWidget* modal)>;

    // How long the window may take to come before the driver gives up on it.
    static constexpr int TimeOutMs = 5000;

    ModalDriver(Target target, Action action,
                std::source_location where = std::source_location::current());
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // True once the action ran through, its checks passed, and the window closed.
    bool acted() const { return acted_; }

private:
    void poll();
    void fail(const QString& why);

    Target target_;
    Action action_;
    std::source_location where_;
    QTimer timer_;
    int waitedMs_ = 0;
    bool acted_ = false;
    bool failed_ = false;
};

} // namespace qc::test
