// Import People (CSV) and the CSV exports, driven through the main window's File menu with
// scripted file dialogs and the preview driven as the modal dialog it is.

#include "editors/ProfileEditor.h"
#include "gui/main/MainWindow.h"
#include "gui/main/tests/MainWindowFixture.h"
#include "gui/toolkit/Dialogs.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "shell/CsvPeople.h"

#include "Child.h"
#include "ModalDriver.h"
#include "ScriptedDialogs.h"
#include "support/Files.h"
#include "support/Pools.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

using namespace qc;
using namespace qc::ui;
using qc::test::Child;
using qc::test::ModalDriver;
using qc::test::ScriptedDialogs;

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it. The
// fixture is a private base that supplies the temporary folder, the window and helpers such as
// action() and listed(). QObject comes first among the bases, as moc requires.
class CsvWindowTest : public QObject, private test::MainWindowFixture {
    Q_OBJECT

private:
    // The window as the program wires it, on a pool of two people, with teams recommended.
    void openRecommended(const AttributeTable* attributes = nullptr) {
        // Two people, Open1 then Open2, in Pool.qcp inside the folder that init() made; people
        // imported later are appended after them.
        test::WritePool(spath("Pool.qcp"), {test::Person("Open1"), test::Person("Open2")});
        // When attributes are given, the attribute file is written beside the pool before the
        // window is opened on it.
        if (attributes)
            QVERIFY(WriteAttributeFile(AttributePath(spath("Pool.qcp")), *attributes).ok());
        openWindow(spath("Pool.qcp"));
        // Checking the Teams CSV export both before and after recommendAll pins that a
        // recommendation is what enables it.
        QVERIFY(!action("mnuExportTeamsCsv")->isEnabled());
        recommendAll();
        QVERIFY(action("mnuExportTeamsCsv")->isEnabled());
    }

    // Twelve people, one name too long, a column the pool does not know.
    void writePeople() {
        // The pool has no attribute called Shoe Size, so the preview lists that column as ignored.
        // Creative matches an attribute and is read as levels.
        std::string csv = "Last Name,First Name,Shoe Size,Creative\n";
        // Rows for New1 to New11, each giving its level as the word Extreme(ly), one of the forms
        // the level reader accepts.
        for (int k = 1; k <= 11; ++k)
            csv += "New" + std::to_string(k) + ",Ann,41,Extreme(ly)\n";
        // The twelfth person is row 13 of the file, counting the header as row 1. The last name is
        // longer than the field holds, so it is stored as Abernathy-Sm; the level is given as the
        // number 1.
        csv += "Abernathy-Smith,Bo,44,1\n";
        test::WriteBytes(spath("people.csv"), csv);
    }

private slots:
    // A fresh temporary folder for each test, so one test's files never reach the next.
    void init() { newFolder(); }
    // Tears the window down before the folder, so nothing still uses the files when they are
    // removed.
    void cleanup() { closeWindow(); }

    void importShowsThePreviewAndAddsThePeopleOnImport() {
        openRecommended();
        writePeople();
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path("people.csv"), QStringLiteral("Import People (CSV)"));
        // The lambda checks what the modal preview frmImportPreview shows and then presses Import;
        // acted() after the trigger proves that it ran.
        ModalDriver preview("frmImportPreview", [](QWidget* d) {
            // All 12 people are counted, but only the first 10 reach the table.
            QCOMPARE(Child<QLabel>(d, "lblCount")->text(),
                     QStringLiteral("12 people will be added to Pool.qcp. The first 10 as they "
                                    "will be stored:"));
            auto* table = Child<QTableWidget>(d, "tblPeople");
            QCOMPARE(table->rowCount(), 10);
            QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("Creative"));
            QCOMPARE(table->item(0, 0)->text(), QStringLiteral("New1"));
            // The level cell keeps the word as the file wrote it.
            QCOMPARE(table->item(0, 4)->text(), QStringLiteral("Extreme(ly)"));
            QCOMPARE(Child<QLabel>(d, "lblIgnored")->text(),
                     QStringLiteral("Columns ignored: Shoe Size"));
            auto* cuts = Child<QListWidget>(d, "lstCuts");
            QCOMPARE(cuts->count(), 1);
            QCOMPARE(cuts->item(0)->text(),
                     QStringLiteral("Row 13, Last Name: \"Abernathy-Smith\" will be cut to fit."));
            Child<QPushButton>(d, "cmdImport")->click();
        });
        // The trigger returns only after the file dialog, the modal preview and the import have
        // all run.
        action("mnuImportPeople")->trigger();
        QVERIFY(preview.acted());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        // The request records what the window asked of the open-file dialog: its filters and that
        // the file must exist.
        const FileDialogRequest asked = dialogs.lastRequest();
        QCOMPARE(asked.filters, (QStringList{QStringLiteral("CSV Files (*.csv)"),
                                             QStringLiteral("All Files (*)")}));
        QVERIFY(asked.mustExist);

        // 14 is the 2 pool people plus the 12 imported. The results box is empty afterwards, so
        // the import drops the recommendation made in openRecommended.
        QCOMPARE(listed(), 14);
        QCOMPARE(results(), QString());
        QCOMPARE(editor_->Form().Caption, std::string("Profiles - 1 (14 Saved)"));
        const auto table = LoadProfileTable(p_->Pool.PoolPath);
        QCOMPARE(table->back().LastName.Text(), std::string("Abernathy-Sm"));
        // OwnLevels[0] is the first attribute, Creative, set from the number 1 in the file.
        QCOMPARE(table->back().OwnLevels[0], std::int16_t{1});
    }

    // Levels off their scales are shown as numbers and listed before anything is written,
    // and stored as the file gives them.
    void thePreviewListsLevelsOffTheirScales() {
        openRecommended();
        // Ng's 255 and -4 lie outside the scales 0 to 3 and -3 to 3, so they are listed. Roe's 3
        // and -3 sit on the ends of those scales and are not, which leaves exactly 2 entries.
        test::WriteBytes(spath("people.csv"),
                         "Last Name,Creative,Creative (compatibility)\nNg,255,-4\nRoe,3,-3\n");
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path("people.csv"), QStringLiteral("Import People (CSV)"));
        ModalDriver preview("frmImportPreview", [](QWidget* d) {
            auto* table = Child<QTableWidget>(d, "tblPeople");
            QCOMPARE(table->item(0, 4)->text(), QStringLiteral("255"));
            QCOMPARE(table->item(0, 5)->text(), QStringLiteral("-4"));
            auto* offScale = Child<QListWidget>(d, "lstOffScale");
            QCOMPARE(offScale->count(), 2);
            QCOMPARE(offScale->item(0)->text(),
                     QStringLiteral("Row 2, Creative: 255 is off the scale (0 to 3) and will be "
                                    "kept as it is."));
            QCOMPARE(offScale->item(1)->text(),
                     QStringLiteral("Row 2, Creative (compatibility): -4 is off the scale (-3 to "
                                    "3) and will be kept as it is."));
            Child<QPushButton>(d, "cmdImport")->click();
        });
        action("mnuImportPeople")->trigger();
        QVERIFY(preview.acted());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        const auto table = LoadProfileTable(p_->Pool.PoolPath);
        // The two pool people plus Ng and Roe; index 2 is Ng, the first person imported, whose
        // levels are kept unclamped.
        QCOMPARE(table->size(), std::size_t{4});
        QCOMPARE((*table)[2].OwnLevels[0], std::int16_t{255});
        QCOMPARE((*table)[2].CompatLevels[0], std::int16_t{-4});
    }

    void cancelOrABadFileWritesNothing() {
        openRecommended();
        writePeople();
        // Snapshots of the pool bytes, the results and the list count, compared after both
        // attempts.
        const std::string before = test::ReadBytes(spath("Pool.qcp"));
        const QString teams = results();
        const int available = listed();
        {
            // Each attempt has its own ScriptedDialogs in its own block, so that attempt's done()
            // checks only its own expectations.
            ScriptedDialogs dialogs;
            dialogs.expectOpenFile(path("people.csv"));
            ModalDriver preview("frmImportPreview",
                                [](QWidget* d) { Child<QPushButton>(d, "cmdCancel")->click(); });
            action("mnuImportPeople")->trigger();
            QVERIFY(preview.acted());
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        }
        // Lots is neither a level word nor a number from 0 to 3, so reading fails and the user is
        // told why; no preview is driven here.
        test::WriteBytes(spath("bad.csv"), "Last Name,Creative\nNg,Lots\n");
        {
            ScriptedDialogs dialogs;
            dialogs.expectOpenFile(path("bad.csv"))
                .expectInform(QStringLiteral("Could not import people from ") + path("bad.csv") +
                              QStringLiteral(": Row 2, column \"Creative\": \"Lots\" is not a "
                                             "level (None, Slight(ly), Moderate(ly), Extreme(ly) "
                                             "or 0 to 3)."));
            action("mnuImportPeople")->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        }
        QCOMPARE(test::ReadBytes(spath("Pool.qcp")), before);
        QCOMPARE(listed(), available);
        QCOMPARE(results(), teams);
    }

    void theExportsWriteThePoolAndTheTeamsAsCsv() {
        // The pool's own attributes name the columns.
        AttributeTable attributes = DefaultAttributeSet();
        // Every name is first made undefined and then only attributes 0 and 4 are named. The
        // expected header holds just those two, each with its compatibility column, so undefined
        // attributes get no columns.
        for (AttributeRecord& attribute : attributes)
            attribute.Name.Store(UndefinedAttributeName);
        attributes[0].Name.Store("Kreativit\xC3\xA4t");
        attributes[4].Name.Store("Python");
        openRecommended(&attributes);
        ScriptedDialogs dialogs;
        dialogs.expectSaveFile(path("pool.csv"), QStringLiteral("Export Pool as CSV"));
        action("mnuExportPoolCsv")->trigger();
        // The pool export offers a single filter, with csv as the default suffix.
        QCOMPARE(dialogs.lastRequest().filters, QStringList{QStringLiteral("CSV File (*.csv)")});
        QCOMPARE(dialogs.lastRequest().defaultSuffix, QStringLiteral("csv"));
        dialogs.expectSaveFile(path("teams.csv"), QStringLiteral("Export Teams as CSV"));
        action("mnuExportTeamsCsv")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        const std::string pool = test::ReadBytes(spath("pool.csv"));
        // The whole file must equal PoolCsv of the loaded table. The first line is then checked on
        // its own, so the header text is pinned apart from PoolCsv.
        QCOMPARE(pool, PoolCsv(p_->Pool.ProfileTable, attributes));
        QCOMPARE(pool.substr(0, pool.find("\r\n")),
                 std::string("\xEF\xBB\xBFLast Name,First Name,Position,Notes,Kreativit\xC3\xA4t,"
                             "Kreativit\xC3\xA4t (compatibility),Python,Python (compatibility)"));
        // Lines end in CR LF. The single row is team 1, slot 1, Open1 with an empty first name and
        // position, and Record 1.
        QCOMPARE(test::ReadBytes(spath("teams.csv")),
                 std::string("\xEF\xBB\xBFTeam,Slot,Last Name,First Name,Position,Record\r\n"
                             "1,1,Open1,,,1\r\n"));
    }
};

// QTEST_MAIN supplies main(), which creates the application and runs the test slots.
QTEST_MAIN(CsvWindowTest)
#include "CsvWindowTest.moc"
