#pragma once

#include <QStringList>
#include <QTimer>

namespace qc::test {

// Notes, in order, each modal window of the given object names that opens while it lives,
// and closes it at once without asking anything: for a test that checks which windows a
// command opened, or that it opened none, without driving them and without waiting on
// them. Windows of other names are left to the test's ModalDrivers.
class OpenedWindows {
public:
    explicit OpenedWindows(QStringList watched);
    OpenedWindows(const OpenedWindows&) = delete;
    OpenedWindows& operator=(const OpenedWindows&) = delete;

    const QStringList& names() const { return names_; }

private:
    void poll();

    QStringList watched_;
    QStringList names_;
    QTimer timer_;
};

} // namespace qc::test
