/*
 * Tests the main window and the Launcher that brings it up: the splash and the messages held until
 * the window shows, the controls' first texts and states, layout and growth, the filter and
 * checks, placing and recommending, and the windows opened from it. Each test builds its own
 * Primary, then a ProfileEditor over it with PoolReloader, then a MainWindow or Launcher, so they
 * are destroyed in the reverse order. Pools are written by poolWith into one temporary folder that
 * all tests of the object share. Messages and modal windows are answered without a user:
 * ScriptedDialogs holds the expected messages and file dialogs, ModalDriver acts on a named modal
 * window, and OwnerRecorder notes where each message appeared.
 */
#include "gui/main/MainWindow.h"
#include "editors/ProfileEditor.h"
#include "gui/main/AboutSplash.h"
#include "gui/main/HelpWindow.h"
#include "gui/main/Launcher.h"
#include "gui/main/RecentPoolSettings.h"
#include "gui/simulator/SimulatorWindow.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/Selection.h"
#include "support/Files.h"
#include "support/Pools.h"

#include "Child.h"
#include "ModalDriver.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFragment>
#include <QTimer>

#include <cstdlib>

using namespace qc;
using namespace qc::ui;
using qc::test::Child;

namespace {

// Notes, for each message, whether the main window was showing and owned it.
class OwnerRecorder final : public Dialogs {
public:
    // Installing itself routes the program's messages and file dialogs here for the recorder's
    // lifetime; the destructor uninstalls it. Each test therefore declares the recorder after the
    // launcher it reads, so it goes first.
    explicit OwnerRecorder(const Launcher& launcher) : launcher_(launcher) { install(this); }
    ~OwnerRecorder() override { install(nullptr); }

    QStringList told;
    QList<bool> overMainWindow;

    // A message counts as over the main window only if the launcher has one, it is visible and it
    // is the parent passed in. Before the splash ends, mainWindow() is null and the entry is
    // false.
    void inform(QWidget* parent, const QString& text) override {
        told << text;
        const MainWindow* main = launcher_.mainWindow();
        overMainWindow << (main && main->isVisible() && parent == main);
    }
    // Questions are recorded with false beside them and answered No, or Cancel in askOrCancel;
    // file dialogs return an empty path.
    bool ask(QWidget*, const QString& text) override {
        told << text;
        overMainWindow << false;
        return false;
    }
    Answer askOrCancel(QWidget*, const QString& text) override {
        told << text;
        overMainWindow << false;
        return Answer::Cancel;
    }
    QString openFile(QWidget*, const FileDialogRequest&) override { return {}; }
    QString saveFile(QWidget*, const FileDialogRequest&) override { return {}; }

private:
    const Launcher& launcher_;
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // One folder for the whole test object, since Qt Test makes a single instance; poolWith
    // overwrites a file of the same name that an earlier test left.
    QTemporaryDir dir_;

    // Writes people named A01, A02 and onwards into the named pool file and returns its path as a
    // std::string.
    std::string poolWith(int people, const char* name = "Pool.qcp") {
        const std::string path = dir_.filePath(QString::fromLatin1(name)).toStdString();
        std::vector<ProfileRecord> records;
        for (int k = 1; k <= people; ++k)
            records.push_back(test::Person("A0" + std::to_string(k)));
        test::WritePool(path, records);
        return path;
    }

    // Sets the check through the model, as a click on the box would, without needing the view
    // shown or focused.
    static void check(MainWindow& w, int row) {
        QAbstractItemModel* model = Child<QListView>(&w, "lstInclude")->model();
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }

private slots:
    void splashThenMainWindow() {
        test::ScriptedDialogs dialogs;
        Primary p;
        p.Pool.PoolPath = poolWith(2);
        p.Shell.StartupSplash = true;
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        // Nothing is expected of the dialogs, so done() checks that the splash and the window came
        // up without any message or question.
        Launcher launcher(p, editor);
        launcher.start();
        AboutSplash* splash = launcher.splash();
        QVERIFY(splash->isVisible());
        QVERIFY(!Child<QLabel>(splash, "lblClose")->isVisible());
        auto* timer = Child<QTimer>(splash, "tmrUnload");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2000);
        QVERIFY(!launcher.mainWindow());

        // Calling the timer's handler ends the splash at once instead of waiting out the 2000 ms
        // interval; the window appears only then.
        splash->unloadTimer();
        MainWindow* main = launcher.mainWindow();
        QVERIFY(main && main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("Quorumcraft - Pool.qcp"));
        QCOMPARE(main->size(), QSize(969, 649));
        QVERIFY(!splash->isVisible());
        QVERIFY(!timer->isActive());
        // The start-up splash is turned off once it has been shown.
        QVERIFY(!p.Shell.StartupSplash);
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    void aStartUpFailureIsToldOverTheShownMainWindow() {
        Primary p;
        p.Pool.PoolPath = poolWith(1);
        p.Shell.StartupSplash = true;
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        Launcher launcher(p, editor);
        OwnerRecorder dialogs(launcher);
        // The error is queued before start(); it must stay untold while the splash is up and be
        // told once, as path, colon and reason, over the shown window.
        launcher.tellOnceShown(Error{"/some/folder", "it is a folder"});
        launcher.start();
        QVERIFY(dialogs.told.isEmpty());
        launcher.splash()->unloadTimer();
        QCOMPARE(dialogs.told, QStringList{QStringLiteral("/some/folder: it is a folder")});
        QCOMPARE(dialogs.overMainWindow, QList<bool>{true});
    }

    void aPoolThatIsAFolderIsToldOverTheShownMainWindow() {
        Primary p;
        p.Pool.PoolPath = dir_.filePath(QStringLiteral("Folder.qcp")).toStdString();
        // A folder named like a pool: opening it fails, and the message must name the path.
        QVERIFY(QDir().mkpath(QString::fromStdString(p.Pool.PoolPath)));
        p.Shell.StartupSplash = true;
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        Launcher launcher(p, editor);
        OwnerRecorder dialogs(launcher);
        launcher.start();
        launcher.splash()->unloadTimer();
        QCOMPARE(dialogs.told.size(), 1);
        QVERIFY2(dialogs.told[0].contains(QString::fromStdString(p.Pool.PoolPath)),
                 qPrintable(dialogs.told[0]));
        QCOMPARE(dialogs.overMainWindow, QList<bool>{true});
    }

    // An attribute file of something else is told once the window shows, and the pool
    // opens all the same with the file untouched.
    void anAttributeFileThatIsNoneIsToldOverTheShownMainWindow() {
        Primary p;
        p.Pool.PoolPath = poolWith(2, "Odd.qcp");
        std::string text;
        // The text is repeated until it is at least as long as AttributeCount records of
        // AttributeRecordSize, so its size alone does not reject it.
        while (text.size() < AttributeCount * AttributeRecordSize)
            text += "Shopping: bread, milk, a pound of coffee. ";
        test::WriteBytes(AttributePath(p.Pool.PoolPath), text);
        p.Shell.StartupSplash = true;
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        Launcher launcher(p, editor);
        OwnerRecorder dialogs(launcher);
        launcher.start();
        launcher.splash()->unloadTimer();
        // The message is exactly the warning AttributeFileWarning gives for this pool; both people
        // are still listed and the file keeps its bytes.
        QCOMPARE(dialogs.told,
                 QStringList{QString::fromStdString(*AttributeFileWarning(p.Pool.PoolPath))});
        QCOMPARE(dialogs.overMainWindow, QList<bool>{true});
        QCOMPARE(Child<QListView>(launcher.mainWindow(), "lstInclude")->model()->rowCount(), 2);
        QVERIFY(test::ReadBytes(AttributePath(p.Pool.PoolPath)) == text);
    }

    // Yes must open the attributes window and No the profiles window.
    void emptyPoolAsksToCustomize_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("opened");
        QTest::newRow("Yes: attributes") << true << QStringLiteral("attributes");
        QTest::newRow("No: profiles") << false << QStringLiteral("profiles");
    }

    void emptyPoolAsksToCustomize() {
        QFETCH(bool, yes);
        QFETCH(QString, opened);
        test::ScriptedDialogs dialogs;
        dialogs.expectAsk(
            QStringLiteral("Do you want to customize this pool's attributes now (Recommended)?"),
            yes);
        Primary p;
        // Missing.qcp does not exist, which makes the pool empty and prompts the question.
        p.Pool.PoolPath = dir_.filePath(QStringLiteral("Missing.qcp")).toStdString();
        p.Shell.StartupSplash = true;
        // Starting from 7 shows that answering Yes resets the current attribute to 1.
        p.Editors.CurrentAttributeNumber = 7;
        QString seen;
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        Launcher launcher(p, editor);
        // The driven window name follows the row. The lambda checks that the window is a child of
        // the main window, records which one opened and rejects it, so the launcher carries on.
        test::ModalDriver editorWindow(
            opened == QStringLiteral("attributes") ? "frmAttributes" : "frmProfiles",
            [&](QWidget* window) {
                QCOMPARE(window->parentWidget(), static_cast<QWidget*>(launcher.mainWindow()));
                seen = window->objectName() == QStringLiteral("frmAttributes")
                           ? QStringLiteral("attributes")
                           : QStringLiteral("profiles");
                qobject_cast<QDialog*>(window)->done(QDialog::Rejected);
            });
        launcher.start();
        launcher.splash()->unloadTimer();
        QCOMPARE(seen, opened);
        if (yes)
            QCOMPARE(p.Editors.CurrentAttributeNumber, 1);
        // The empty pool lists no one.
        QCOMPARE(Child<QListView>(launcher.mainWindow(), "lstInclude")->model()->rowCount(), 0);
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    // Shown as an About box rather than a splash, it offers the Close label, runs no timer and
    // closes as Accepted when that label is clicked.
    void aboutBoxShowsCloseAndNoTimer() {
        Primary p;
        AboutSplash about(p);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(about.size(), QSize(441, 169));
        QCOMPARE(Child<QLabel>(&about, "lblVersion")->text(), QStringLiteral("Version 2.6"));
        auto* close = Child<QLabel>(&about, "lblClose");
        QVERIFY(close->isVisible());
        QVERIFY(!Child<QTimer>(&about, "tmrUnload")->isActive());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!about.isVisible());
        QCOMPARE(about.result(), int(QDialog::Accepted));
    }

    // Rows give an object's name, the text it shows and whether it is enabled, on a fresh window
    // over three people with nothing checked. For actions the text is followed by a tab and the
    // shortcut, as initialControls builds it.
    void initialControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        const auto row = [](const char* name, const char* text, bool enabled) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(text)
                                << enabled;
        };
        row("fraObjective", "Objective", true);
        row("lblObjective",
            "To determine the best employee possible, based on my custom requirements", true);
        row("cmdSet", "Se&t...", true);
        row("fraInclude", "Available (0 Selected)", true);
        row("lblPreexistingInstructions", "Place selected employees in Team:", true);
        // The team box, Place, Recommend, Print, Export and Simulator start disabled, because
        // nothing is checked or placed yet.
        row("cboTeamForSelected", "1", false);
        row("cmdPlace", "&Place", false);
        row("cmdClearAll", "&Clear All", true);
        row("cmdSelectAll", "Se&lect All", true);
        row("fraRecommendation", "My Recommendation", true);
        row("txtResults", "NONE", true);
        row("cmdReset", "R&eset", true);
        row("cmdPrint", "Pr&int", false);
        row("cmdExport", "E&xport...", false);
        row("cmdSimulator", "Si&mulator...", false);
        row("cmdCalculate", "Rec&ommend", false);
        row("mnuOpenNewPool", "Ope&n/New Pool...\tCtrl+O", true);
        row("mnuGraft", "&Graft...\tCtrl+R", true);
        row("mnuExportPool", "&Pool...\tCtrl+P", true);
        row("mnuExportTeams", "&Teams...\tCtrl+T", false);
        row("mnuPrintPool", "Poo&l\tCtrl+L", true);
        row("mnuPrintTeams", "T&eams\tCtrl+E", false);
        row("mnuCalculate", "&Calculate", false);
        row("mnuExit", "E&xit\tCtrl+Q", true);
        row("mnuProfiles", "P&rofiles", true);
        row("mnuAttributes", "&Attributes", true);
        row("mnuSimulator", "&Simulator", false);
        row("mnuTopics", "&Topics", true);
        row("mnuQuickstart", "&Quickstart", true);
        row("mnuAbout", "A&bout", true);
    }

    void initialControls() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        Primary p;
        p.Pool.PoolPath = poolWith(3);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        QObject* found = w.findChild<QObject*>(name);
        QVERIFY2(found, qPrintable(name));
        QString shown;
        // An action shows its text plus its shortcut after a tab. A widget shows whichever text
        // its type carries; any other type leaves shown empty and fails the comparison.
        if (auto* a = qobject_cast<QAction*>(found)) {
            shown = a->text();
            if (!a->shortcut().isEmpty())
                shown += '\t' + a->shortcut().toString();
            QCOMPARE(a->isEnabled(), enabled);
        } else {
            auto* widget = qobject_cast<QWidget*>(found);
            QCOMPARE(widget->isEnabled(), enabled);
            if (auto* b = qobject_cast<QPushButton*>(found))
                shown = b->text();
            else if (auto* l = qobject_cast<QLabel*>(found))
                shown = l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(found))
                shown = g->title();
            else if (auto* c = qobject_cast<QComboBox*>(found))
                shown = c->currentText();
            else if (auto* t = qobject_cast<QPlainTextEdit*>(found))
                shown = t->toPlainText();
        }
        QCOMPARE(shown, text);
    }

    void layoutAndDefaultButton() {
        Primary p;
        p.Pool.PoolPath = poolWith(3);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // It opens at its designed size, which is as small as it can be made.
        QCOMPARE(w.size(), QSize(969, 649));
        QCOMPARE(w.minimumSize(), QSize(969, 649));
        auto* include = Child<QGroupBox>(&w, "fraInclude");
        auto* results = Child<QGroupBox>(&w, "fraRecommendation");
        QCOMPARE(include->size(), QSize(473, 545));
        QCOMPARE(results->size(), QSize(473, 545));
        QCOMPARE(include->y(), results->y());
        QVERIFY(include->geometry().right() < results->x());
        QVERIFY(Child<QGroupBox>(&w, "fraObjective")->geometry().bottom() < include->y());
        // Select All is the default button, so Return pressed in the list checks all three people.
        QVERIFY(Child<QPushButton>(&w, "cmdSelectAll")->isDefault());
        // Enter outside a button answers with the default button.
        QTest::keyClick(Child<QListView>(&w, "lstInclude"), Qt::Key_Return);
        QCOMPARE(Child<QGroupBox>(&w, "fraInclude")->title(),
                 QStringLiteral("Available (3 Selected)"));
        QVERIFY(Child<QPlainTextEdit>(&w, "txtResults")->isReadOnly());
        // Every control lies inside the window.
        for (QWidget* control : w.findChildren<QWidget*>(QRegularExpression("^(cmd|lbl|cbo)"))) {
            const QRect inWindow(control->mapTo(&w, QPoint(0, 0)), control->size());
            QVERIFY2(w.rect().contains(inWindow), qPrintable(control->objectName()));
        }
    }

    void resultsTabStopIsFourCharacters() {
        Primary p;
        p.Pool.PoolPath = poolWith(1);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        auto* results = Child<QPlainTextEdit>(&w, "txtResults");
        // The results box uses tab stops four spaces wide in its own font.
        QCOMPARE(results->tabStopDistance(),
                 QFontMetricsF(results->font()).horizontalAdvance(QLatin1Char(' ')) * 4);
    }

    void teamBoxKeepsItsWidthForThreeDigitTeams() {
        Primary p;
        p.Pool.PoolPath = poolWith(1);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* teams = Child<QComboBox>(&w, "cboTeamForSelected");
        auto* place = Child<QPushButton>(&w, "cmdPlace");
        const int width = teams->width();
        const int placeX = place->x();
        // Team numbers 1 to 999, with 999 selected, the widest a team number gets here.
        QStringList numbers;
        for (int t = 1; t <= 999; ++t)
            numbers << QString::number(t);
        teams->clear();
        teams->addItems(numbers);
        teams->setCurrentIndex(998);
        // Delivering pending layout requests lets any resize happen before the widths are
        // compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(teams->width(), width);
        QCOMPARE(place->x(), placeX);
        // "999" shows whole in the box.
        QStyleOptionComboBox option;
        option.initFrom(teams);
        option.editable = false;
        const QRect text = teams->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, teams);
        QVERIFY2(text.width() >= teams->fontMetrics().horizontalAdvance(QStringLiteral("999")),
                 qPrintable(QString::number(text.width())));
    }

    // Beyond its designed size the window grows, and the list and the results box with it,
    // side by side and alike.
    void growsWithTheListAndTheResults() {
        Primary p;
        p.Pool.PoolPath = poolWith(3);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* list = Child<QListView>(&w, "lstInclude");
        auto* results = Child<QPlainTextEdit>(&w, "txtResults");
        const QSize listBefore = list->size();
        const QSize resultsBefore = results->size();
        // The window grows by 300 by 200. The two side-by-side boxes share the extra width, 150
        // each, and both take the full 200 of extra height; QTRY_COMPARE waits for the layout.
        w.resize(1269, 849);
        QTRY_COMPARE(list->size(), listBefore + QSize(150, 200));
        QCOMPARE(results->size(), resultsBefore + QSize(150, 200));
        QCOMPARE(Child<QGroupBox>(&w, "fraInclude")->width(),
                 Child<QGroupBox>(&w, "fraRecommendation")->width());
        // Recommend stays anchored at the same distance from the right edge after growing.
        QCOMPARE(Child<QPushButton>(&w, "cmdCalculate")->geometry().right(), w.width() - 9);
    }

    // Ctrl+F reaches the filter; it narrows the list by name or position, a check given
    // there is the person's, and the checks stay as the filter changes.
    void filterNarrowsTheListAndKeepsTheChecks() {
        test::ScriptedDialogs dialogs;
        Primary p;
        p.Pool.PoolPath = dir_.filePath(QStringLiteral("Pool.qcp")).toStdString();
        test::WritePool(p.Pool.PoolPath, {test::Person("Baker", "Ann", "Clerk"),
                                          test::Person("Young", "Bob", "Manager"),
                                          test::Person("Clark", "Cy", "Driver")});
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QAbstractItemModel* model = Child<QListView>(&w, "lstInclude")->model();
        const auto shown = [&] {
            QStringList texts;
            for (int row = 0; row < model->rowCount(); ++row)
                texts << model->index(row, 0).data().toString();
            return texts;
        };
        // The list shows Baker, Young, Clark, so row 0 is Baker and row 2 is Clark.
        check(w, 0); // Baker
        auto* filter = Child<QLineEdit>(&w, "txtFilter");
        // QTRY_VERIFY waits for the focus to move, since activation is asynchronous.
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(filter->hasFocus());
        // Upper-case MANAGER finds Manager, so the filter ignores case and matches the position
        // too.
        QTest::keyClicks(filter, QStringLiteral("MANAGER"));
        QCOMPARE(shown(), QStringList{QStringLiteral("Young, Bob (Manager)")});
        // Enter there goes on to the list; Select All, the default button, stays unpressed.
        QTest::keyClick(filter, Qt::Key_Return);
        QTRY_VERIFY(Child<QListView>(&w, "lstInclude")->hasFocus());
        // Still one checked, so Return did not fire Select All.
        QCOMPARE(p.Setup.Available.CheckedCount(), 1);
        QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
        // With the filter on, row 0 is Young; the caption counts both checks.
        check(w, 0); // Young
        QCOMPARE(Child<QGroupBox>(&w, "fraInclude")->title(),
                 QStringLiteral("Available (2 Selected)"));
        // cl matches Baker by the position Clerk and Clark by name; Baker's earlier check is still
        // shown.
        filter->setText(QStringLiteral("cl"));
        QCOMPARE(shown(), (QStringList{QStringLiteral("Baker, Ann (Clerk)"),
                                       QStringLiteral("Clark, Cy (Driver)")}));
        QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole), QVariant(Qt::Checked));
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole), QVariant(Qt::Unchecked));
        filter->clear();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(p.Setup.Available.CheckedCount(), 2);
        // IndexOfRecord takes record numbers counted from 1: Baker is record 1 and Young record 2.
        QVERIFY(p.Setup.Available.Item(p.Setup.Available.IndexOfRecord(1)).Checked);
        QVERIFY(p.Setup.Available.Item(p.Setup.Available.IndexOfRecord(2)).Checked);
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    void checkingUpdatesCaptionAndCommands() {
        test::ScriptedDialogs dialogs;
        Primary p;
        p.Pool.PoolPath = poolWith(3);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        // One check enables Recommend, Place, the team box and the Calculate menu; Clear All
        // disables them again.
        check(w, 1);
        QCOMPARE(Child<QGroupBox>(&w, "fraInclude")->title(),
                 QStringLiteral("Available (1 Selected)"));
        for (const char* name : {"cmdCalculate", "cmdPlace", "cboTeamForSelected"})
            QVERIFY2(Child<QWidget>(&w, name)->isEnabled(), name);
        QVERIFY(Child<QAction>(&w, "mnuCalculate")->isEnabled());
        QCOMPARE(Child<QListView>(&w, "lstInclude")->model()->index(1, 0).data(Qt::CheckStateRole),
                 QVariant(Qt::Checked));

        Child<QPushButton>(&w, "cmdSelectAll")->click();
        QCOMPARE(Child<QGroupBox>(&w, "fraInclude")->title(),
                 QStringLiteral("Available (3 Selected)"));
        Child<QPushButton>(&w, "cmdClearAll")->click();
        QCOMPARE(Child<QGroupBox>(&w, "fraInclude")->title(),
                 QStringLiteral("Available (0 Selected)"));
        for (const char* name : {"cmdCalculate", "cmdPlace", "cboTeamForSelected"})
            QVERIFY2(!Child<QWidget>(&w, name)->isEnabled(), name);
        QVERIFY(dialogs.done());
    }

    void placeIntoAFullTeamTellsTheUser() {
        test::ScriptedDialogs dialogs;
        // With the default objective, Place puts A01 into team 1 and finds no room for A02, which
        // stays listed and checked, and the user is told.
        dialogs.expectInform(QStringLiteral("Your desired team is full."));
        Primary p;
        p.Pool.PoolPath = poolWith(2);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        Child<QPushButton>(&w, "cmdSelectAll")->click();
        Child<QPushButton>(&w, "cmdPlace")->click();
        QCOMPARE(Child<QPlainTextEdit>(&w, "txtResults")->toPlainText(), QStringLiteral("A01"));
        QCOMPARE(Child<QListView>(&w, "lstInclude")->model()->rowCount(), 1);
        QCOMPARE(Child<QGroupBox>(&w, "fraInclude")->title(),
                 QStringLiteral("Available (1 Selected)"));
        // One placement is enough to enable the Simulator.
        QVERIFY(Child<QPushButton>(&w, "cmdSimulator")->isEnabled());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));

        // Reset returns both people to the list and the results to NONE.
        Child<QPushButton>(&w, "cmdReset")->click();
        QCOMPARE(Child<QListView>(&w, "lstInclude")->model()->rowCount(), 2);
        QCOMPARE(Child<QPlainTextEdit>(&w, "txtResults")->toPlainText(), QStringLiteral("NONE"));
    }

    void objectiveThenRecommend() {
        test::ScriptedDialogs dialogs;
        Primary p;
        p.Pool.PoolPath = poolWith(4);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        // The lambda chooses multiple teams, types 2 and accepts; the label and the team box then
        // reflect 2 teams.
        test::ModalDriver objective("frmObjective", [](QWidget* dialog) {
            Child<QAbstractButton>(dialog, "optMultiple")->click();
            QTest::keyClicks(Child<QLineEdit>(dialog, "txtAmountTeamsDesired_0"), "2");
            Child<QAbstractButton>(dialog, "cmdOK")->click();
        });
        Child<QPushButton>(&w, "cmdSet")->click();
        QVERIFY(objective.acted());
        QCOMPARE(Child<QLabel>(&w, "lblObjective")->text(),
                 QStringLiteral("To determine the best 2 teams possible, based on my custom "
                                "requirements"));
        QCOMPARE(Child<QComboBox>(&w, "cboTeamForSelected")->count(), 2);

        Child<QPushButton>(&w, "cmdSelectAll")->click();
        // Four people checked into 2 teams gives a team size of 2, and the results already lay out
        // Team 1 before Recommend.
        QCOMPARE(p.Teams.TeamSize, 2);
        QVERIFY(Child<QPlainTextEdit>(&w, "txtResults")->toPlainText().startsWith("Team 1\n"));
        Child<QPushButton>(&w, "cmdCalculate")->click();
        // Recommend places everyone, which empties the list and enables printing, export and the
        // Simulator.
        QCOMPARE(Child<QListView>(&w, "lstInclude")->model()->rowCount(), 0);
        QVERIFY(!Child<QPlainTextEdit>(&w, "txtResults")->toPlainText().contains("NONE"));
        for (const char* name : {"cmdPrint", "cmdExport", "cmdSimulator"})
            QVERIFY2(Child<QWidget>(&w, name)->isEnabled(), name);
        QVERIFY(Child<QAction>(&w, "mnuPrintTeams")->isEnabled());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    // The Rules window opens from the button beside Set..., from the File menu and from its
    // shortcut, and adds its rule of the people checked in the list.
    void theRulesWindowOpensFromItsButtonMenuAndShortcut() {
        test::ScriptedDialogs dialogs;
        Primary p;
        p.Pool.PoolPath = poolWith(3, "Rules.qcp"); // its rules file is its own
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Rows 0 and 2 are records 1 and 3, which Keep Apart turns into one rule with those record
        // numbers.
        check(w, 0);
        check(w, 2);
        test::ModalDriver rules("frmRules", [](QWidget* window) {
            Child<QPushButton>(window, "cmdKeepApart")->click();
            Child<QPushButton>(window, "cmdClose")->click();
        });
        Child<QPushButton>(&w, "cmdRules")->click();
        QVERIFY(rules.acted());
        QCOMPARE(p.Rules.Rules, (RuleSet{{RuleKind::Apart, {1, 3}}}));

        QAction* menu = Child<QAction>(&w, "mnuRules");
        QCOMPARE(menu->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
        // Opening again by the menu and by Ctrl+J must each show the one rule kept from before.
        for (const bool byKey : {false, true}) {
            test::ModalDriver again("frmRules", [](QWidget* window) {
                QCOMPARE(Child<QListWidget>(window, "lstRules")->count(), 1);
                Child<QPushButton>(window, "cmdClose")->click();
            });
            if (byKey) {
                // A shortcut reaches only the active window.
                w.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&w));
                QTest::keyClick(&w, Qt::Key_J, Qt::ControlModifier);
            } else {
                menu->trigger();
            }
            QVERIFY(again.acted());
        }
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    // No two commands of the main window answer one shortcut.
    void everyShortcutIsItsOwn() {
        Primary p;
        p.Pool.PoolPath = poolWith(1);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        QMap<QString, QString> taken;
        // Each shortcut of each action is keyed by its text. A second action with the same key
        // fails and names both actions.
        for (const QAction* command : w.findChildren<QAction*>())
            for (const QKeySequence& keys : command->shortcuts()) {
                const QString key = keys.toString();
                QVERIFY2(!taken.contains(key), qPrintable(key + " of " + command->objectName() +
                                                          " and " + taken.value(key)));
                taken.insert(key, command->objectName());
            }
        // Ctrl+J must be present, so the loop is known to have seen the Rules shortcut.
        QVERIFY(taken.contains(QStringLiteral("Ctrl+J")));
    }

    void listSurvivesADeleteMadeBehindIt() {
        Primary p;
        p.Pool.PoolPath = dir_.filePath(QStringLiteral("Long.qcp")).toStdString();
        // Texts too long to be kept inside the string object itself.
        test::WritePool(p.Pool.PoolPath, {test::Person("Abernathy", "Bartholomew", "Accountant"),
                                          test::Person("Cavendish", "Dorothea", "Comptroller"),
                                          test::Person("Fitzgerald", "Gwendolyn", "Supervisor")});
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The profile editor deletes and refreshes while the main window waits behind it.
        QVERIFY(DeleteRecord(p.Pool.PoolPath, 3).ok());
        QVERIFY(Refresh(p).ok());
        auto* list = Child<QListView>(&w, "lstInclude");
        QAbstractItemModel* model = list->model();
        // The row left behind by the deletion gives no data and refuses a check instead of
        // reaching the removed record.
        QCOMPARE(model->index(2, 0).data(), QVariant());
        QVERIFY(!model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        // grab() paints the list; render() then brings the list down to the two remaining people.
        list->grab();
        w.render();
        QCOMPARE(model->rowCount(), 2);
    }

    void helpPagesAndExit() {
        Primary p;
        p.Pool.PoolPath = poolWith(1);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        // Exit offers to save the profile being edited; No lets the program end.
        QVERIFY(editor.Create());
        editor.EditFirstName("Ann");
        test::ScriptedDialogs dialogs;
        // Exit asks whether to save the profile being edited; answering No lets the program end.
        dialogs.expectAsk(QString::fromLatin1(ProfileSavePrompt), false);
        Child<QAction>(&w, "mnuQuickstart")->trigger();
        auto* help = Child<HelpWindow>(&w, "frmHelp");
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/quickstart.html")));
        Child<QAction>(&w, "mnuTopics")->trigger();
        QCOMPARE(help->currentPage(), QUrl(QStringLiteral("qrc:/help/index.html")));
        // Exit hides both the help window and the main window.
        Child<QAction>(&w, "mnuExit")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QVERIFY(!help->isVisible());
        QVERIFY(!w.isVisible());
    }

    void theHelpWindowClosesFromTheKeyboard_data() {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }

    void theHelpWindowClosesFromTheKeyboard() {
        QFETCH(QKeySequence, keys);
        Primary p;
        p.Pool.PoolPath = poolWith(1);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        Child<QAction>(&w, "mnuTopics")->trigger();
        auto* help = Child<HelpWindow>(&w, "frmHelp");
        // Keys reach only the active window, so the help window is made active before the sequence
        // is sent.
        QApplication::setActiveWindow(help);
        QVERIFY(QTest::qWaitForWindowActive(help));
        QTest::keySequence(help, keys);
        QVERIFY(!help->isVisible());
        QVERIFY(w.isVisible());
    }

    // The help's pictures fit the window: at its own size, narrower or wider, the page
    // needs no sideways scrolling, and a picture keeps its proportions and never grows
    // past its own size.
    void theHelpsPicturesFitTheWindow_data() {
        QTest::addColumn<int>("width"); // 0: the window's own size
        QTest::newRow("its own size") << 0;
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1500;
    }

    void theHelpsPicturesFitTheWindow() {
        QFETCH(int, width);
        HelpWindow help;
        help.showPage(HelpWindow::Page::Topics);
        if (width > 0)
            help.resize(width, help.height());
        QVERIFY(QTest::qWaitForWindowExposed(&help));
        // Without a resize the help window is 640 wide.
        QCOMPARE(help.width(), width > 0 ? width : 640);
        auto* text = Child<QTextBrowser>(&help, "txtHelp");
        // A horizontal scroll maximum of 0 means the page fits sideways; QTRY waits for the
        // relayout after a resize.
        QTRY_VERIFY2(text->horizontalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("%1 wider than the viewport of %2")
                                    .arg(text->horizontalScrollBar()->maximum())
                                    .arg(text->viewport()->width())));

        int pictures = 0;
        const QTextDocument& document = *text->document();
        // The room is the viewport width minus the document margin on both sides.
        const qreal room = text->viewport()->width() - 2 * document.documentMargin();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                ++pictures;
                const QTextImageFormat picture = it.fragment().charFormat().toImageFormat();
                // The board's picture is 1290 x 470 pixels.
                QVERIFY2(picture.width() <= 1290 && picture.width() <= room,
                         qPrintable(QString::number(picture.width())));
                // The picture fills the room up to its own width, within 4 pixels. For a room of
                // 400 its width lies between 396 and 400 and its height is near 400 × 470 / 1290,
                // about 146.
                QVERIFY(picture.width() >= std::min<qreal>(1290, room) - 4);
                QVERIFY(std::abs(picture.height() / picture.width() - 470.0 / 1290.0) < 0.01);
            }
        // The Topics page holds exactly one picture.
        QCOMPARE(pictures, 1);
    }

    // Every entry of every menu can be reached by its access key, and no two entries of
    // one menu share a key, which would leave the key choosing neither.
    void everyMenuEntryHasItsOwnAccessKey_data() {
        QTest::addColumn<QString>("menu");
        QTest::newRow("menu bar") << QString();
        for (const char* menu : {"mnuFile", "mnuRecentPools", "mnuExport", "mnuPrint", "mnuHelp"})
            QTest::newRow(menu) << QString::fromLatin1(menu);
    }

    void everyMenuEntryHasItsOwnAccessKey() {
        QFETCH(QString, menu);
        // Two recent pools are remembered, so the Recent Pools menu has at least the two entries
        // the test needs.
        RememberRecentPool(poolWith(1, "One.qcp"));
        Primary p;
        p.Pool.PoolPath = poolWith(2, "Two.qcp");
        RememberRecentPool(p.Pool.PoolPath);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        // An empty menu name means the menu bar's top-level entries.
        const QList<QAction*> entries =
            menu.isEmpty() ? w.menuBar()->actions() : Child<QMenu>(&w, menu)->actions();
        QSet<QString> keys;
        int shown = 0;
        for (const QAction* entry : entries) {
            if (entry->isSeparator() || !entry->isVisible())
                continue;
            ++shown;
            // The mnemonic is the key marked with & in the text; an empty one means the entry has
            // no access key.
            const QString key = QKeySequence::mnemonic(entry->text()).toString();
            QVERIFY2(!key.isEmpty(), qPrintable(entry->text()));
            QVERIFY2(!keys.contains(key), qPrintable(entry->text() + " repeats " + key));
            keys.insert(key);
        }
        QVERIFY(shown >= 2);
    }

    void exitStaysWhenTheSavePromptSaysSo() {
        Primary p;
        p.Pool.PoolPath = poolWith(1);
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow w(p, editor);
        w.show();
        // The save that exit offers does not happen: the user keeps the stray byte at the
        // pool's end that it would overwrite. The program stays open with the edits.
        QVERIFY(editor.Create());
        editor.EditFirstName("Ann");
        {
            QFile pool(QString::fromStdString(p.Pool.PoolPath));
            // Appending one byte leaves a stray byte at the pool's end, which the second question
            // reports as 1.
            QVERIFY(pool.open(QIODevice::Append));
            QCOMPARE(pool.write("x", 1), 1);
        }
        test::ScriptedDialogs dialogs;
        // Yes to saving leads to the torn-pool question; No there refuses the save, and the close
        // is refused too.
        dialogs.expectAsk(QString::fromLatin1(ProfileSavePrompt), true)
            .expectAsk(QString::fromStdString(TornPoolQuestion(p.Pool.PoolPath, 1)), false);
        w.close();
        QVERIFY(w.isVisible());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    void theMainWindowOpensItOnceSomeoneIsPlaced_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("Simulator... button") << false;
        QTest::newRow("Simulator menu") << true;
    }

    void theMainWindowOpensItOnceSomeoneIsPlaced() {
        QFETCH(bool, fromMenu);
        test::ScriptedDialogs dialogs;
        Primary p;
        p.Pool.PoolPath = dir_.filePath(QStringLiteral("Pool.qcp")).toStdString();
        test::WritePool(p.Pool.PoolPath, {test::Person("A01"), test::Person("A02")});
        ProfileEditor editor(p.Pool, p.Editors, PoolReloader(p));
        MainWindow main(p, editor);
        main.show();
        auto* button = Child<QPushButton>(&main, "cmdSimulator");
        auto* menu = Child<QAction>(&main, "mnuSimulator");
        // Nothing is placed yet, so both ways to the Simulator are disabled.
        QVERIFY(!button->isEnabled() && !menu->isEnabled());

        // A placement by hand is enough.
        QAbstractItemModel* list = Child<QListView>(&main, "lstInclude")->model();
        list->setData(list->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        Child<QPushButton>(&main, "cmdPlace")->click();
        QVERIFY(button->isEnabled() && menu->isEnabled());

        // The Simulator must be a modal child of the main window, centred on it within one pixel,
        // and must receive the one person placed, with an empty report.
        test::ModalDriver simulator("frmSimulator2", [&](QWidget* window) {
            QCOMPARE(window->parentWidget(), &main);
            QVERIFY(window->isModal());
            // Centred, to the pixel that halving an odd width leaves.
            const QPoint off = window->geometry().center() - main.geometry().center();
            QVERIFY2(std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1,
                     qPrintable(QStringLiteral("%1, %2").arg(off.x()).arg(off.y())));
            auto* w = qobject_cast<SimulatorWindow*>(window);
            QVERIFY(w);
            QCOMPARE(TotalPlaced(w->input().Teams), 1);
            QVERIFY(Child<QPlainTextEdit>(w, "txtReport")->toPlainText().isEmpty());
            Child<QPushButton>(w, "cmdClose")->click();
        });
        if (fromMenu)
            menu->trigger();
        else
            button->click();
        QVERIFY(simulator.acted());

        // Reset removes the placement and disables both ways to the Simulator again.
        Child<QPushButton>(&main, "cmdReset")->click();
        QVERIFY(!button->isEnabled() && !menu->isEnabled());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
