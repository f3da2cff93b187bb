#pragma once

#include "editors/ProfileEditor.h"
#include "gui/main/MainWindow.h"
#include "session/Primary.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

class QAction;

namespace qc::test {

// What the tests of the main window's commands share: a fresh folder for each test, and
// the window as the program wires it on a pool there (the session's Primary and the
// profile editor that reads the pool again through the session). A test class derives
// from it beside QObject, calls newFolder() from init() and closeWindow() from cleanup().
class MainWindowFixture {
protected:
    void newFolder();
    // The window, the editor and the program's state, then the folder with its files.
    void closeWindow();

    QString folder() const;
    QString path(const QString& name) const;
    std::string spath(const QString& name) const;

    // The window on the pool at `pool`, whose files the test has written, with the
    // test's folder as the default pool's; a failure to prepare it fails the test.
    void openWindow(const std::string& pool);
    // A window again on the program's state as it stands.
    void makeWindow();
    // The window on Pool.qcp of `people` with levels varied enough for Improve Teams to
    // have something to do, P10 first, and the objective `teams` teams of `size`.
    void openVariedPool(int people, int teams, int size);

    QAction* action(const char* name) const;
    QString results() const;
    int listed() const;
    // Select All, then Recommend.
    void recommendAll();

    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<Primary> p_;
    std::unique_ptr<ProfileEditor> editor_;
    std::unique_ptr<ui::MainWindow> w_;
};

} // namespace qc::test
