// The File menu's list of recent pools and pools dropped on the main window, driven with
// scripted dialogs and settings of the test's own.

#include "editors/ProfileEditor.h"
#include "gui/main/MainWindow.h"
#include "gui/main/RecentPoolSettings.h"
#include "gui/main/tests/MainWindowFixture.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "shell/StartUp.h"

#include "Child.h"
#include "OpenedWindows.h"
#include "ScriptedDialogs.h"
#include "support/Files.h"
#include "support/Pools.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace qc;
using namespace qc::ui;
using qc::test::Child;
using qc::test::ScriptedDialogs;

// The settings the program keeps its recent pools in.
static QSettings SettingsFile() {
    // Each call builds a new object on the same organization and application names, so init clears
    // the same store whose fileName() initTestCase checks.
    return QSettings(QStringLiteral("Quorumcraft"), QStringLiteral("Quorumcraft"));
}

// Each test starts from cleared settings and a new folder (init), gets a window through open() or
// the fixture, and closes it in cleanup. The recent list is read back only from the actions of
// mnuRecentPools.
class RecentPoolsWindowTest : public QObject, private test::MainWindowFixture {
    Q_OBJECT

private:
    // The editors a new pool's question opens, closed as they come.
    test::OpenedWindows editors_{{QStringLiteral("frmProfiles"), QStringLiteral("frmAttributes")}};

    // The path as the list keeps it, links resolved.
    QString kept(const QString& name) const { return QFileInfo(path(name)).canonicalFilePath(); }

    // Writes a pool of `people` records named Person1, Person2 and so on, each with an empty
    // second field and "Clerk" as its third; for example, people = 2 gives Person1 and Person2.
    void writePool(const QString& name, int people) {
        std::vector<ProfileRecord> records;
        for (int k = 1; k <= people; ++k)
            records.push_back(test::Person("Person" + std::to_string(k), "", "Clerk"));
        test::WritePool(path(name).toStdString(), records);
    }

    // A window as the program wires it, on Pool.qcp of two people.
    void open() {
        // The two people show in listed(): tests that end back on Pool.qcp expect 2 rows, and a
        // pool with people raises no question when it opens.
        writePool(QStringLiteral("Pool.qcp"), 2);
        openWindow(spath(QStringLiteral("Pool.qcp")));
    }

    // Looked up by object name on every call rather than kept, so it still finds the menu after
    // theListOutlivesTheWindow builds a new window.
    QMenu* recentMenu() { return Child<QMenu>(w_.get(), "mnuRecentPools"); }
    // The entries the menu shows.
    QList<QAction*> shown() {
        // Only visible actions count, so hidden actions in the menu never reach entries() or
        // tips().
        QList<QAction*> actions;
        for (QAction* a : recentMenu()->actions())
            if (a->isVisible())
                actions << a;
        return actions;
    }
    // Each text carries its access-key prefix, e.g. "&1 Other.qcp" for the first entry.
    QStringList entries() {
        QStringList texts;
        for (const QAction* a : shown())
            texts << a->text();
        return texts;
    }
    // The tooltips hold canonical paths, which is why the tests compare them with kept() rather
    // than path().
    QStringList tips() {
        QStringList paths;
        for (const QAction* a : shown())
            paths << a->toolTip();
        return paths;
    }
    QString caption() const { return w_->windowTitle(); }
    // One row per person of the open pool: 2 for Pool.qcp, 4 for Other.qcp.
    int listed() { return Child<QListView>(w_.get(), "lstInclude")->model()->rowCount(); }

    // Drags `files` over the window and lets go where it welcomed them: whether it welcomed
    // the drag, and whether it took the drop.
    std::pair<bool, bool> drop(const QStringList& files) {
        // One QMimeData on the stack serves both events, holding a local-file URL for each path.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(w_.get(), &enter);
        // As with a real drag, a refused enter means no drop is ever sent, so both results are
        // false.
        if (!enter.isAccepted())
            return {false, false};
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w_.get(), &dropped);
        // The window opens the pool once the drop is over.
        QCoreApplication::sendPostedEvents(w_.get(), QEvent::MetaCall);
        // The second value is whether the window accepted the drop event itself, read after the
        // posted open has run.
        return {true, dropped.isAccepted()};
    }

private slots:
    void initTestCase() {
        // Every window test keeps its settings out of the user's.
        const QString settings = SettingsFile().fileName();
        // If the settings lay anywhere else, init's clear() would wipe the user's real recent
        // pools; a failure in initTestCase stops every test.
        QVERIFY2(settings.startsWith(QDir::tempPath() + QLatin1Char('/')), qPrintable(settings));
    }
    void init() {
        // Clearing first gives every test an empty recent list, whatever ran before it.
        SettingsFile().clear();
        newFolder();
    }
    void cleanup() { closeWindow(); }

    void thePoolOpenedThroughTheDialogComesFirst() {
        open();
        QVERIFY(entries().isEmpty());
        // With no entries the submenu is disabled; the end of this test checks that one entry
        // enables it.
        QVERIFY(!recentMenu()->isEnabled());
        writePool(QStringLiteral("Other.qcp"), 4);
        ScriptedDialogs dialogs;
        // The scripted open-file dialog expects the caption "Open/New Pool" and answers with
        // Other.qcp.
        dialogs.expectOpenFile(path(QStringLiteral("Other.qcp")), QStringLiteral("Open/New Pool"));
        Child<QAction>(w_.get(), "mnuOpenNewPool")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(entries(), QStringList{QStringLiteral("&1 Other.qcp")});
        QCOMPARE(tips(), QStringList{kept(QStringLiteral("Other.qcp"))});
        // The status tip holds the same canonical path as the tooltip.
        QCOMPARE(shown().constFirst()->statusTip(), kept(QStringLiteral("Other.qcp")));
        QVERIFY(recentMenu()->isEnabled());
    }

    void theMenuOffersTheLastFiveMostRecentFirst() {
        open();
        // Six opens into a list of five: P6 pushes P1 off, leaving P6, P5, P4, P3, P2. Reopening
        // P3 then gives P3, P6, P5, P4, P2.
        for (int k = 1; k <= 6; ++k) {
            writePool(QStringLiteral("P%1.qcp").arg(k), 1);
            w_->openPool(path(QStringLiteral("P%1.qcp").arg(k)));
        }
        // Opening one again moves it up instead of listing it twice.
        w_->openPool(path(QStringLiteral("P3.qcp")));
        QCOMPARE(entries(),
                 (QStringList{"&1 P3.qcp", "&2 P6.qcp", "&3 P5.qcp", "&4 P4.qcp", "&5 P2.qcp"}));
    }

    // Two pools of one name in different folders show their folders; others stay short.
    void equalNamesAreToldApartByTheirFolders() {
        open();
        QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("Sales")));
        writePool(QStringLiteral("Sales/Pool.qcp"), 1);
        writePool(QStringLiteral("Other.qcp"), 1);
        w_->openPool(path(QStringLiteral("Pool.qcp")));
        w_->openPool(path(QStringLiteral("Other.qcp")));
        w_->openPool(path(QStringLiteral("Sales/Pool.qcp")));
        // Resolved the same way as kept(), so the expected folder matches what the list shows even
        // when the temporary folder's path goes through a link.
        const QString top = QFileInfo(folder_->path()).canonicalFilePath();
        // Pool.qcp is listed twice, so both of its entries show their folder; Other.qcp stays
        // bare. The last opened, Sales/Pool.qcp, is first.
        QCOMPARE(entries(), (QStringList{QStringLiteral("&1 Pool.qcp (%1/Sales)").arg(top),
                                         QStringLiteral("&2 Other.qcp"),
                                         QStringLiteral("&3 Pool.qcp (%1)").arg(top)}));
    }

    void choosingAnEntryOpensItsPool() {
        open();
        writePool(QStringLiteral("Other.qcp"), 4);
        w_->openPool(path(QStringLiteral("Other.qcp")));
        w_->openPool(path(QStringLiteral("Pool.qcp")));
        QCOMPARE(caption(), QStringLiteral("Quorumcraft - Pool.qcp"));
        ScriptedDialogs dialogs; // nothing to ask about a pool with people
        // Entry 1 is Pool.qcp, the pool already open, so index 1 is Other.qcp.
        shown().at(1)->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(caption(), QStringLiteral("Quorumcraft - Other.qcp"));
        QCOMPARE(listed(), 4);
        // Opening from the menu moves Other.qcp back to the top.
        QCOMPARE(entries(), (QStringList{"&1 Other.qcp", "&2 Pool.qcp"}));
    }

    void aPoolThatIsGoneLeavesTheListAndNothingIsMade() {
        open();
        writePool(QStringLiteral("Gone.qcp"), 4);
        w_->openPool(path(QStringLiteral("Gone.qcp")));
        w_->openPool(path(QStringLiteral("Pool.qcp")));
        const QString gone = kept(QStringLiteral("Gone.qcp"));
        // Removing through the canonical path deletes the very file the list entry points at.
        QVERIFY(QFile::remove(gone));
        ScriptedDialogs dialogs;
        // The expected message is the path, then "\r\n", then the notice.
        dialogs.expectInform(gone + QStringLiteral("\r\nThis pool no longer exists. It has been "
                                                   "removed from the list of recent pools."));
        shown().at(1)->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QVERIFY(!QFileInfo::exists(gone));
        QCOMPARE(caption(), QStringLiteral("Quorumcraft - Pool.qcp"));
        // Pool.qcp stays open with its two people, and Gone.qcp alone leaves the list.
        QCOMPARE(listed(), 2);
        QCOMPARE(entries(), QStringList{QStringLiteral("&1 Pool.qcp")});
    }

    // Only a single existing pool file is taken. Team.cwp opens as Team.qcp after
    // ConvertedMessage; two files, a missing file, a text file or a folder whose name ends in .qcp
    // are all refused, and Pool.qcp stays open.
    void aDroppedPoolOpens_data() {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("opened"); // the pool open afterwards
        QTest::addColumn<QString>("message");
        QTest::newRow("pool") << QStringList{"Other.qcp"} << true << "Other.qcp" << QString();
        QTest::newRow("sibling pool, converted") << QStringList{"Team.cwp"} << true << "Team.qcp"
                                                 << QString::fromLatin1(ConvertedMessage);
        QTest::newRow("text file") << QStringList{"Notes.txt"} << false << "Pool.qcp" << QString();
        QTest::newRow("two pools")
            << QStringList{"Other.qcp", "Team.cwp"} << false << "Pool.qcp" << QString();
        QTest::newRow("no such file")
            << QStringList{"Missing.qcp"} << false << "Pool.qcp" << QString();
        QTest::newRow("folder") << QStringList{"Folder.qcp"} << false << "Pool.qcp" << QString();
    }

    void aDroppedPoolOpens() {
        QFETCH(QStringList, files);
        QFETCH(bool, taken);
        QFETCH(QString, opened);
        QFETCH(QString, message);
        open();
        writePool(QStringLiteral("Other.qcp"), 4);
        writePool(QStringLiteral("Team.cwp"), 3);
        test::WriteBytes(path(QStringLiteral("Notes.txt")).toStdString(), "notes");
        // This folder is what the "folder" row drops: its name looks like a pool's, yet the drop
        // must be refused.
        QVERIFY(QDir(folder_->path()).mkdir(QStringLiteral("Folder.qcp")));
        QStringList paths;
        for (const QString& file : files)
            paths << path(file);

        ScriptedDialogs dialogs;
        if (!message.isEmpty())
            dialogs.expectInform(message);
        // Welcoming and taking go together: each row expects both true or both false.
        QCOMPARE(drop(paths), std::make_pair(taken, taken));
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(caption(), QStringLiteral("Quorumcraft - ") + opened);
        // open() lists nothing, so a refused drop leaves the list empty, and a taken one lists
        // only the pool it opened, e.g. Team.qcp for the converted row.
        QCOMPARE(tips(), taken ? QStringList{kept(opened)} : QStringList());
    }

    void theListOutlivesTheWindow() {
        open();
        writePool(QStringLiteral("Other.qcp"), 4);
        w_->openPool(path(QStringLiteral("Other.qcp")));
        // The window is gone before the pool is remembered, so the entries below can come only
        // from the settings.
        w_.reset();
        // The start-up's pool is remembered before any window is there.
        RememberRecentPool(path(QStringLiteral("Pool.qcp")).toStdString());
        makeWindow();
        // Pool.qcp, remembered last, comes first.
        QCOMPARE(entries(), (QStringList{"&1 Pool.qcp", "&2 Other.qcp"}));
        QCOMPARE(tips(), (QStringList{kept("Pool.qcp"), kept("Other.qcp")}));
    }
};

// Creates the application and runs initTestCase, then init, each test and cleanup in turn; the
// .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(RecentPoolsWindowTest)
#include "RecentPoolsWindowTest.moc"
