/*
 * Gives each window test a temporary folder, paths inside it, and the program's state built on a
 * pool file there: a Primary, a ProfileEditor over its pool that reloads through PoolReloader, and
 * a MainWindow on both. newFolder must come first, because every path helper and openWindow
 * dereference folder_. The window is built on *p_ and *editor_, and the editor on parts of *p_, so
 * closeWindow destroys them in the reverse order. The remaining helpers read the window's named
 * children: menu actions, the results text and the list's row count.
 */
#include "gui/main/tests/MainWindowFixture.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "setup/ObjectiveRules.h"
#include "support/Pools.h"

#include "Child.h"

#include <QAction>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cstdint>
#include <vector>

namespace qc::test {

void MainWindowFixture::newFolder() {
    // Replacing the pointer deletes the previous QTemporaryDir, which by default removes its
    // folder.
    folder_ = std::make_unique<QTemporaryDir>();
}

// Window, then editor, then state, then folder: each goes before what it was built on.
void MainWindowFixture::closeWindow() {
    w_.reset();
    editor_.reset();
    p_.reset();
    folder_.reset();
}

QString MainWindowFixture::folder() const {
    return folder_->path();
}

QString MainWindowFixture::path(const QString& name) const {
    return folder_->filePath(name);
}

std::string MainWindowFixture::spath(const QString& name) const {
    return path(name).toStdString();
}

// The program's default pool folder is also set to the temporary folder.
void MainWindowFixture::openWindow(const std::string& pool) {
    p_ = std::make_unique<Primary>();
    p_->Pool.PoolPath = pool;
    p_->Shell.DefaultPoolFolder = folder().toStdString();
    editor_ = std::make_unique<ProfileEditor>(p_->Pool, p_->Editors, PoolReloader(*p_));
    makeWindow();
}

void MainWindowFixture::makeWindow() {
    w_ = std::make_unique<ui::MainWindow>(*p_, *editor_);
    QVERIFY(w_->takePreparationFailure());
}

void MainWindowFixture::openVariedPool(int people, int teams, int size) {
    std::vector<ProfileRecord> records;
    for (int k = 0; k < people; ++k) {
        // Names run P10, P11 and so on in record order; every person is a Clerk.
        ProfileRecord r = Person("P" + std::to_string(10 + k), "", "Clerk");
        for (int a = 0; a < AttributeCount; ++a) {
            // Both formulas take non-negative values mod 9, so own levels lie in 0 to 8 and
            // compatibility levels in -3 to 5. For example, k=1 and a=2 give own (7+6+2)%9 = 6 and
            // compatibility (5+4+4)%9-3 = 1.
            r.OwnLevels[a] = static_cast<std::int16_t>((7 * k + 3 * a + k * a) % 9);
            r.CompatLevels[a] = static_cast<std::int16_t>((5 * k + a * a + 2 * k * a) % 9 - 3);
        }
        records.push_back(r);
    }
    const std::string pool = spath(QStringLiteral("Pool.qcp"));
    WritePool(pool, records);
    QVERIFY(WriteAttributeFile(AttributePath(pool), DefaultAttributeSet()).ok());
    openWindow(pool);
    // The objective is set through the form and AcceptObjective without opening frmObjective; a
    // rejected form fails the test. render() then shows the new objective in the window.
    ObjectiveForm form = LoadObjectiveForm(p_->Pool, p_->Setup.Objective);
    ChooseMultiple(form);
    ChooseSome(form);
    form.txtAmountTeamsDesired[1] = std::to_string(teams);
    form.txtPeoplePerTeam[1] = std::to_string(size);
    QVERIFY(AcceptObjective(*p_, form).ok());
    w_->render();
}

QAction* MainWindowFixture::action(const char* name) const {
    return Child<QAction>(w_.get(), name);
}

QString MainWindowFixture::results() const {
    return Child<QPlainTextEdit>(w_.get(), "txtResults")->toPlainText();
}

// Counts the rows the view's model offers, which a filter in txtFilter narrows.
int MainWindowFixture::listed() const {
    return Child<QListView>(w_.get(), "lstInclude")->model()->rowCount();
}

void MainWindowFixture::recommendAll() {
    Child<QPushButton>(w_.get(), "cmdSelectAll")->click();
    Child<QPushButton>(w_.get(), "cmdCalculate")->click();
    // An empty results box here would mean Recommend produced nothing.
    QVERIFY(!results().isEmpty());
}

} // namespace qc::test
