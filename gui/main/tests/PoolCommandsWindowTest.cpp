// The File menu's pool commands and the teams' print and export, driven through the main
// window with scripted dialogs and a printer that keeps what it is given.

#include "editors/ProfileEditor.h"
#include "gui/main/MainWindow.h"
#include "gui/main/tests/MainWindowFixture.h"
#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Printer.h"
#include "output/TeamListing.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "session/TeamGains.h"
#include "setup/AvailableList.h"
#include "shell/PoolCommands.h"
#include "shell/StartUp.h"
#include "simulator/Expected.h"

#include "Child.h"
#include "ModalDriver.h"
#include "OpenedWindows.h"
#include "ScriptedDialogs.h"
#include "support/Files.h"
#include "support/Pools.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace qc;
using namespace qc::ui;
using qc::test::Child;
using qc::test::ModalDriver;
using qc::test::ScriptedDialogs;

namespace {

// Keeps the last print-out instead of printing it.
class KeptPrinter final : public Printer {
public:
    // Installing in the constructor and passing null in the destructor ties this printer to the
    // object's scope: a test declares one on the stack, the print commands it triggers reach this
    // object, and nothing is left installed once it is gone.
    KeptPrinter() { install(this); }
    ~KeptPrinter() override { install(nullptr); }

    // Every call overwrites the name, lines and point size, so only the last job is kept while
    // jobs counts them all; two prints in a row leave jobs at 2 and the second print's lines.
    Status print(const QString& name, const QStringList& printed, const QFont& font) override {
        ++jobs;
        documentName = name;
        lines = printed;
        pointSize = font.pointSize();
        return {};
    }

    int jobs = 0;
    QString documentName;
    QStringList lines;
    // Only the font's point size is kept, which is the one property of the font the tests compare,
    // against 8.
    int pointSize = 0;
};

// A system without a printer: every print-out is offered as a PDF file.
class NoPrinter final : public Printer {
public:
    NoPrinter() { install(this); }
    ~NoPrinter() override { install(nullptr); }

    // Fails every job with kNoDefaultPrinter; this is what makes the print commands in
    // fileDialogsStartBesideThePool ask about saving a PDF and then show a save dialog.
    Status print(const QString&, const QStringList&, const QFont&) override {
        return Error{{}, kNoDefaultPrinter};
    }
};

// Converts the listing functions' std::string lines into a QStringList in the same order, so they
// can be compared with what KeptPrinter kept; an empty vector gives an empty list.
QStringList Lines(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list;
}

} // namespace

// The window w_, the session p_, the profile editor editor_ and the helpers used below (folder,
// path, spath, action, listed, results, recommendAll, openVariedPool) come from MainWindowFixture;
// this class only adds the pool writer, the init and cleanup slots and the tests.
class PoolCommandsWindowTest : public QObject, private test::MainWindowFixture {
    Q_OBJECT

private:
    // The editors the window opened, in order.
    std::unique_ptr<test::OpenedWindows> opened_;

    // Writes `people` records named prefix plus a running number, each with an empty second field
    // and "Clerk": prefix "Open" with 3 gives Open1, Open2, Open3. With 0 the loop adds nothing
    // and an empty record list is written.
    void writePool(const char* name, const char* prefix, int people) {
        std::vector<ProfileRecord> records;
        for (int k = 1; k <= people; ++k)
            records.push_back(test::Person(prefix + std::to_string(k), "", "Clerk"));
        test::WritePool(spath(name), records);
    }

    // The window as the program wires it, on a pool of `people`.
    void open(int people) {
        // Every test's pool is Pool.qcp in the test folder, which is why titles read "Quorumcraft
        // - Pool.qcp" and save dialogs suggest names such as Pool.txt and Pool Teams.csv.
        writePool("Pool.qcp", "Open", people);
        openWindow(spath("Pool.qcp"));
    }

private slots:
    // Qt Test calls init before each test function. The watcher of frmProfiles and frmAttributes
    // is made before any window opens so it records every editor that test opens, and newFolder
    // gives each test an empty folder of its own.
    void init() {
        opened_ = std::make_unique<test::OpenedWindows>(
            QStringList{QStringLiteral("frmProfiles"), QStringLiteral("frmAttributes")});
        newFolder();
    }
    // Qt Test calls cleanup after each test function, including one that stopped at a failed
    // check, so the next test never finds the previous window or watcher still alive.
    void cleanup() {
        w_.reset();
        opened_.reset();
        closeWindow();
    }

    // Whom the rules kept from every place is told after Recommend, who and which rule,
    // and stays checked in the list: three pairs kept together cannot share two teams of
    // three.
    void recommendTellsWhomTheRulesLeftOut() {
        // The rules file is written beside the pool before the pool is opened, so the window loads
        // it on open. It has a header line and three CRLF-ended "together" rules pairing #1 with
        // #2, #3 with #4, and #5 with #6.
        const std::string pool = spath(QStringLiteral("Pool.qcp"));
        {
            QFile rules(QString::fromStdString(RulesPath(pool)));
            QVERIFY(rules.open(QIODevice::WriteOnly));
            rules.write("rule,people\r\ntogether,#1,#2\r\ntogether,#3,#4\r\ntogether,#5,#6\r\n");
        }
        // Six people into two teams of three: a team holds one pair plus one more seat, so two
        // pairs can be placed, and the third pair can be neither split nor seated together; 2
        // people are left out.
        openVariedPool(6, 2, 3);
        // Three rules: the header line is not counted as a rule.
        QCOMPARE(p_->Rules.Rules.size(), std::size_t(3));
        ScriptedDialogs dialogs;
        dialogs.expectInformEnding(QString());
        recommendAll();
        // The failures the script collected are joined into the message, so a mismatch names the
        // dialog that differed.
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        // The message shown last must be the one LeftOutMessage builds from the session, and it
        // must begin by naming the count, 2.
        QCOMPARE(dialogs.shown().constLast(), QString::fromStdString(LeftOutMessage(*p_)));
        QVERIFY(dialogs.shown().constLast().startsWith(
            QStringLiteral("2 people were left without a place, as every place left would "
                           "break a rule:")));
        // The two people left out stay checked in the Available list, ready for another attempt.
        QCOMPARE(p_->Setup.Available.CheckedCount(), 2);
    }

    void shortcutsOfTheCommands_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("keys");
        QTest::newRow("open") << "mnuOpenNewPool"
                              << "Ctrl+O";
        QTest::newRow("graft") << "mnuGraft"
                               << "Ctrl+R";
        QTest::newRow("export pool") << "mnuExportPool"
                                     << "Ctrl+P";
        QTest::newRow("export teams") << "mnuExportTeams"
                                      << "Ctrl+T";
        QTest::newRow("print pool") << "mnuPrintPool"
                                    << "Ctrl+L";
        QTest::newRow("print teams") << "mnuPrintTeams"
                                     << "Ctrl+E";
        QTest::newRow("team board") << "mnuTeamBoard"
                                    << "Ctrl+B";
    }

    // Each data row opens a one-person pool and compares one menu action's shortcut with its
    // expected key sequence.
    void shortcutsOfTheCommands() {
        QFETCH(QString, name);
        QFETCH(QString, keys);
        open(1);
        QCOMPARE(action(qPrintable(name))->shortcut(), QKeySequence(keys));
    }

    void aNewNameMakesANewPoolAndAsksAboutItsAttributes() {
        // Teams are recommended first, so the disabled Print button checked at the end shows that
        // opening the new pool dropped the teams of the old one.
        open(3);
        recommendAll();
        ScriptedDialogs dialogs;
        // No to creating the name shows the dialog again; the second name is created.
        dialogs.expectOpenFile(path("Typo.qcp"), QStringLiteral("Open/New Pool"))
            .expectAsk(CreateFileQuestion(path("Typo.qcp")), false)
            .expectOpenFile(path("New.qcp"), QStringLiteral("Open/New Pool"))
            .expectAsk(CreateFileQuestion(path("New.qcp")), true)
            .expectAsk(QString::fromLatin1(CustomizeAttributesQuestion), false);
        // The script answers the two open dialogs in turn: Typo.qcp is declined and never made,
        // New.qcp is accepted, and the attributes question is declined.
        action("mnuOpenNewPool")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));

        // lastRequest is the second open dialog, the one that chose New.qcp; it offers both pool
        // formats, defaults to qcp and starts in the test folder.
        const FileDialogRequest asked = dialogs.lastRequest();
        QCOMPARE(asked.filters, (QStringList{QStringLiteral("Quorumcraft Pool Files (*.qcp)"),
                                             QStringLiteral("Concordworks Pool Files (*.cwp)")}));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("qcp"));
        QCOMPARE(asked.folder, folder());
        QVERIFY(!QFile::exists(path("Typo.qcp")));
        QVERIFY(QFile::exists(path("New.qcp")));
        // The new pool is created as a file of zero bytes, holding no profiles.
        QCOMPARE(QFile(path("New.qcp")).size(), 0);
        QCOMPARE(w_->windowTitle(), QStringLiteral("Quorumcraft - New.qcp"));
        QCOMPARE(editor_->Form().Caption, std::string("Profiles - 1 (0 Saved)"));
        // Only the profile editor opens: declining the attributes question keeps frmAttributes
        // closed.
        QCOMPARE(opened_->names(), QStringList{QStringLiteral("frmProfiles")});
        QCOMPARE(listed(), 0);
        QVERIFY(!Child<QPushButton>(w_.get(), "cmdPrint")->isEnabled());
    }

    // A pool that already holds people goes straight to the list: no question is asked, as the
    // script has only the open dialog, and no editor opens.
    void openingAPoolWithPeopleAsksNothing() {
        open(2);
        writePool("Other.qcp", "Other", 4);
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path("Other.qcp"), QStringLiteral("Open/New Pool"));
        action("mnuOpenNewPool")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(w_->windowTitle(), QStringLiteral("Quorumcraft - Other.qcp"));
        QCOMPARE(listed(), 4);
        QCOMPARE(editor_->Form().Caption, std::string("Profiles - 1 (4 Saved)"));
        QVERIFY(opened_->names().isEmpty());
    }

    void aPoolThatCannotBeOpenedIsToldAndTheOpenOneStays() {
        open(2);
        // A folder named like a pool is chosen in the open dialog; the message names the path and
        // says it is a folder, and the old pool keeps the title and its 2 people.
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("Folder.qcp")));
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path("Folder.qcp"))
            .expectInform(QStringLiteral("Could not open the pool ") + path("Folder.qcp") +
                          QStringLiteral(": it is a folder, not a file"));
        action("mnuOpenNewPool")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(w_->windowTitle(), QStringLiteral("Quorumcraft - Pool.qcp"));
        QCOMPARE(listed(), 2);
    }

    // A file of whole records that hold no profiles (a text file) is only opened as a pool
    // after the user's Yes; No leaves the open pool open and the file untouched.
    void aFileThatIsNoPoolIsOpenedOnlyAfterYes() {
        open(2);
        std::string text;
        // The phrase is repeated until the text reaches at least one record's size, and resize
        // then cuts it to exactly ProfileRecordSize bytes: one whole record that holds no profile.
        while (text.size() < ProfileRecordSize)
            text += "Agenda: budget, rota, the summer party. ";
        text.resize(ProfileRecordSize);
        test::WriteBytes(spath("Agenda.qcp"), text);
        // The question is taken from QuestionBeforeOpening, the function the window asks with;
        // dereferencing it assumes it returns a question for this file.
        const QString question =
            QString::fromStdString(*QuestionBeforeOpening(spath("Agenda.qcp")));
        {
            ScriptedDialogs dialogs;
            dialogs.expectOpenFile(path("Agenda.qcp"), QStringLiteral("Open/New Pool"))
                .expectAsk(question, false);
            action("mnuOpenNewPool")->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
            QCOMPARE(w_->windowTitle(), QStringLiteral("Quorumcraft - Pool.qcp"));
            QCOMPARE(listed(), 2);
        }
        {
            ScriptedDialogs dialogs;
            dialogs.expectOpenFile(path("Agenda.qcp"), QStringLiteral("Open/New Pool"))
                .expectAsk(question, true);
            action("mnuOpenNewPool")->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
            QCOMPARE(w_->windowTitle(), QStringLiteral("Quorumcraft - Agenda.qcp"));
        }
        // After both answers, the file is byte for byte the text written, so neither declining nor
        // opening wrote into it.
        QVERIFY(test::ReadBytes(spath("Agenda.qcp")) == text);
    }

    // Reserved level entries hold whatever a later version or another program put there:
    // such a pool opens without a question, takes people imported and grafted, and is a
    // graft source, its records kept byte for byte.
    void poolsOfAnyReservedLevelsOpenImportAndGraft() {
        // For each pool with reserved levels, the pool is opened, one person is imported from
        // one.csv, and a copy of the same records is grafted. With 2 records that lists 2, then 3,
        // then 2 × 2 + 1 = 5.
        open(2);
        test::WriteBytes(spath("one.csv"), "Last Name,First Name\nZed,Al\n");
        for (const test::ReservedLevelsPool& c : test::PoolsWithReservedLevels()) {
            const QString name = QString::fromLatin1(c.name) + QStringLiteral(".qcp");
            const std::string pool = folder_->filePath(name).toStdString();
            test::WritePool(pool, c.records);
            // The bytes as written are kept to check the end state: the file must begin with them
            // and, after the graft, end with them.
            const std::string held = test::ReadBytes(pool);
            const int count = static_cast<int>(c.records.size());
            {
                ScriptedDialogs dialogs;
                dialogs.expectOpenFile(folder_->filePath(name), QStringLiteral("Open/New Pool"));
                action("mnuOpenNewPool")->trigger();
                QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
                QCOMPARE(w_->windowTitle(), QStringLiteral("Quorumcraft - ") + name);
                QCOMPARE(listed(), count);
            }
            {
                ScriptedDialogs dialogs;
                dialogs.expectOpenFile(path("one.csv"), QStringLiteral("Import People (CSV)"));
                // The import shows a preview window; the driver clicks its Import button when
                // frmImportPreview appears, and acted() confirms it did appear.
                ModalDriver preview("frmImportPreview", [](QWidget* d) {
                    Child<QPushButton>(d, "cmdImport")->click();
                });
                action("mnuImportPeople")->trigger();
                QVERIFY(preview.acted());
                QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
                QCOMPARE(listed(), count + 1);
            }
            // The graft source is rewritten for each case with that case's own records.
            test::WritePool(spath("Source.qcp"), c.records);
            {
                ScriptedDialogs dialogs;
                dialogs.expectOpenFile(path("Source.qcp"), QStringLiteral("Graft Source"));
                action("mnuGraft")->trigger();
                QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
                QCOMPARE(listed(), 2 * count + 1);
            }
            // Both ends matching the original bytes shows that the records that were there stayed
            // unchanged and that the grafted copy was appended unchanged, with the imported person
            // between them.
            const std::string now = test::ReadBytes(pool);
            QVERIFY(now.substr(0, held.size()) == held);
            QVERIFY(now.substr(now.size() - held.size()) == held);
        }
    }

    // A pool whose attribute file holds something else opens all the same; the user is
    // told once, and the file is left as it is.
    void anAttributeFileThatIsNoneIsToldOnOpen() {
        open(1);
        // The pool is sound; only its .qca attribute file is replaced with text at least
        // AttributeCount × AttributeRecordSize bytes long, with no cut to an exact size.
        writePool("Odd.qcp", "Odd", 3);
        std::string text;
        while (text.size() < AttributeCount * AttributeRecordSize)
            text += "Shopping: bread, milk, a pound of coffee. ";
        test::WriteBytes(spath("Odd.qca"), text);
        const auto warning = AttributeFileWarning(spath("Odd.qcp"));
        QVERIFY(warning.has_value());
        ScriptedDialogs dialogs;
        // A single inform with the warning AttributeFileWarning gives is expected: the user is
        // told once, the pool still opens with its 3 people, and the .qca bytes are unchanged.
        dialogs.expectOpenFile(path("Odd.qcp"), QStringLiteral("Open/New Pool"))
            .expectInform(QString::fromStdString(*warning));
        action("mnuOpenNewPool")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(w_->windowTitle(), QStringLiteral("Quorumcraft - Odd.qcp"));
        QCOMPARE(listed(), 3);
        QVERIFY(test::ReadBytes(spath("Odd.qca")) == text);
    }

    void graftAppendsTheSourceAndEmptiesTheResults() {
        // Five people plus a three-person source: after the graft 5 + 3 = 8 are listed, the
        // selection and results are emptied, and the saved pool holds Src1 at index 5 through Src3
        // at index 7, appended after the originals in source order.
        open(5);
        writePool("Source.qcp", "Src", 3);
        recommendAll();
        ScriptedDialogs dialogs;
        dialogs.expectOpenFile(path("Source.qcp"), QStringLiteral("Graft Source"));
        action("mnuGraft")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        // The graft dialog suggests CWP and requires an existing file, unlike Open/New, which may
        // create one.
        QCOMPARE(dialogs.lastRequest().defaultSuffix, QStringLiteral("CWP"));
        QVERIFY(dialogs.lastRequest().mustExist);
        QCOMPARE(listed(), 8);
        QCOMPARE(Child<QGroupBox>(w_.get(), "fraInclude")->title(),
                 QStringLiteral("Available (0 Selected)"));
        QCOMPARE(results(), QString());
        QCOMPARE(editor_->Form().Caption, std::string("Profiles - 1 (8 Saved)"));
        const auto table = LoadProfileTable(p_->Pool.PoolPath);
        QCOMPARE(QString::fromStdString((*table)[5].LastName.Text()), QStringLiteral("Src1"));
        QCOMPARE(QString::fromStdString((*table)[7].LastName.Text()), QStringLiteral("Src3"));
    }

    void graftingTheOpenPoolIsRefused() {
        open(2);
        // The link names the same file as the open pool under another name; the loop checks that
        // the refusal holds for either path and that the pool's bytes and count stay as they were.
        QVERIFY(QFile::link(path("Pool.qcp"), path("Link.qcp")));
        const QByteArray before = test::ReadBytes(spath("Pool.qcp")).c_str();
        for (const char* name : {"Pool.qcp", "Link.qcp"}) {
            ScriptedDialogs dialogs;
            dialogs.expectOpenFile(path(name)).expectInform(QString::fromLatin1(GraftSelfMessage));
            action("mnuGraft")->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        }
        QCOMPARE(QByteArray(test::ReadBytes(spath("Pool.qcp")).c_str()), before);
        QCOMPARE(listed(), 2);
    }

    // Graft and Import into a file that is no whole number of profiles (a pool whose last
    // save was cut short, or no pool at all) ask first, as the profile editor does: No
    // writes nothing. A pool the user may not write is refused before anything is read.
    void graftAndImportAskBeforeWritingIntoAFileThatIsNoPool_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("with");
        QTest::newRow("graft") << "mnuGraft"
                               << "the people grafted";
        QTest::newRow("import") << "mnuImportPeople"
                                << "the people imported";
    }
    void graftAndImportAskBeforeWritingIntoAFileThatIsNoPool() {
        QFETCH(QString, command);
        QFETCH(QString, with);
        // Appending the 3 bytes "cut" leaves the pool at two whole records plus a tail that is no
        // record.
        open(2);
        writePool("Source.qcp", "Src", 1);
        test::WriteBytes(spath("people.csv"), "Last Name\nSrc1\n");
        const QString source = path(command == "mnuGraft" ? "Source.qcp" : "people.csv");
        const std::string pool = spath("Pool.qcp");
        test::WriteBytes(pool, test::ReadBytes(pool) + "cut");
        const std::string torn = test::ReadBytes(pool);
        // The question is built with TornPoolQuestion, the function the program uses, for this
        // file and this command's wording.
        const QString question =
            QString::fromStdString(TornPoolQuestion(pool, 3, with.toStdString()));
        {
            ScriptedDialogs dialogs;
            dialogs.expectOpenFile(source).expectAsk(question, false);
            action(command.toLatin1().constData())->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
            QVERIFY(test::ReadBytes(pool) == torn);
        }
        {
            ScriptedDialogs dialogs;
            dialogs.expectOpenFile(source).expectAsk(question, true);
            // Only Import shows a preview that needs a click; Graft writes straight after the
            // question.
            std::unique_ptr<test::ModalDriver> preview;
            if (command == "mnuImportPeople")
                preview = std::make_unique<test::ModalDriver>("frmImportPreview", [](QWidget* d) {
                    Child<QPushButton>(d, "cmdImport")->click();
                });
            action(command.toLatin1().constData())->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
            // After Yes the file is exactly 3 records long: the 2 originals, the 3 stray bytes
            // dropped, and the one person added.
            QCOMPARE(test::ReadBytes(pool).size(), 3 * ProfileRecordSize);
            QCOMPARE(listed(), 3);
        }
        // With the file read-only, only the open dialog and a "read-only" message are expected,
        // with no question; the mode is set back to 0644 before the bytes are compared.
        QVERIFY(::chmod(pool.c_str(), 0444) == 0);
        const std::string before = test::ReadBytes(pool);
        {
            ScriptedDialogs dialogs;
            dialogs.expectOpenFile(source).expectInform(
                QString::fromLatin1(command == "mnuGraft" ? "Could not graft "
                                                          : "Could not import people into ") +
                path("Pool.qcp") + QStringLiteral(": the file is read-only"));
            action(command.toLatin1().constData())->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        }
        ::chmod(pool.c_str(), 0644);
        QVERIFY(test::ReadBytes(pool) == before);
    }

    // Another program replaced the pool after the teams were formed from it: the teams
    // may name people who are no longer in the file, so they are neither exported nor
    // printed. The pool is read again and the user told, before any file is asked for.
    void teamsOfAPoolChangedSinceAreNotActedOn_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("export") << "mnuExportTeams"
                                << "Nothing was exported.";
        QTest::newRow("export CSV") << "mnuExportTeamsCsv"
                                    << "Nothing was exported.";
        QTest::newRow("print") << "mnuPrintTeams"
                               << "Nothing was printed.";
    }
    void teamsOfAPoolChangedSinceAreNotActedOn() {
        QFETCH(QString, command);
        QFETCH(QString, outcome);
        // Five people are recommended into teams, and then Pool.qcp is replaced by 3 other people
        // behind the window's back.
        open(5);
        recommendAll();
        writePool("Pool.qcp", "Other", 3);
        ScriptedDialogs dialogs;
        // Only the inform is scripted, so a save dialog would fail the script; no KeptPrinter is
        // installed, as no print is expected.
        dialogs.expectInform(
            QString::fromStdString(PoolReadAgainMessage(spath("Pool.qcp"), outcome.toStdString())));
        action(command.toLatin1().constData())->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        // The pool was read again (3 people), the results were cleared, and the command was
        // disabled.
        QCOMPARE(listed(), 3);
        QCOMPARE(results(), QString());
        QVERIFY(!action(command.toLatin1().constData())->isEnabled());
        // Files and hidden files are listed, so neither an export nor a leftover temporary file
        // may appear beside the pool.
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("Pool.qcp")}));
    }

    void exportPoolAsksBeforeReplacingAFile() {
        open(2);
        test::WriteBytes(spath("Pool.txt"), "keep me");
        {
            ScriptedDialogs dialogs;
            // No to replacing shows the dialog again; cancelling it writes nothing.
            dialogs.expectSaveFile(path("Pool.txt"), QStringLiteral("Export Pool As"))
                .expectAsk(ReplaceFileQuestion(path("Pool.txt")), false)
                .expectSaveFile(QString(), QStringLiteral("Export Pool As"));
            action("mnuExportPool")->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
            QCOMPARE(dialogs.lastRequest().filters,
                     QStringList{QStringLiteral("Text File (*.txt)")});
            QCOMPARE(dialogs.lastRequest().defaultSuffix, QStringLiteral("txt"));
        }
        QCOMPARE(test::ReadBytes(spath("Pool.txt")), std::string("keep me"));
        {
            ScriptedDialogs dialogs;
            dialogs.expectSaveFile(path("Pool.txt"))
                .expectAsk(ReplaceFileQuestion(path("Pool.txt")), true);
            action("mnuExportPool")->trigger();
            QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        }
        // The expected export is the export listing with every line, the last included, ended by
        // CRLF.
        std::string expected;
        const auto listing = PoolListingOf(*p_, PoolListingFor::Export);
        for (const std::string& line : *listing)
            expected += line + "\r\n";
        QCOMPARE(test::ReadBytes(spath("Pool.txt")), expected);
    }

    void aFailedExportIsToldAndChangesNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("pool") << "mnuExportPool";
        QTest::newRow("teams") << "cmdExport";
    }

    void aFailedExportIsToldAndChangesNothing() {
        QFETCH(QString, command);
        open(2);
        recommendAll();
        // A folder named Folder.txt exists, so the Replace question comes and is answered Yes; the
        // write then fails and the message says the target is a folder.
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("Folder.txt")));
        ScriptedDialogs dialogs;
        dialogs.expectSaveFile(path("Folder.txt"))
            .expectAsk(ReplaceFileQuestion(path("Folder.txt")), true);
        // The message names "teams" for the Export button and "pool" for the menu's pool export.
        const QString what = command == QStringLiteral("cmdExport") ? QStringLiteral("teams")
                                                                    : QStringLiteral("pool");
        dialogs.expectInform(QStringLiteral("Could not export the %1 to %2: is a folder")
                                 .arg(what, path("Folder.txt")));
        if (command == QStringLiteral("cmdExport"))
            Child<QPushButton>(w_.get(), "cmdExport")->click();
        else
            action("mnuExportPool")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QVERIFY(QFileInfo(path("Folder.txt")).isDir());
    }

    void teamsAreExportedAndPrintedOnceRecommended() {
        open(3);
        auto* print = Child<QPushButton>(w_.get(), "cmdPrint");
        auto* exportButton = Child<QPushButton>(w_.get(), "cmdExport");
        // Print and export, as buttons and as menu actions, are off until there are teams and on
        // after Recommend.
        QVERIFY(!print->isEnabled() && !exportButton->isEnabled());
        QVERIFY(!action("mnuPrintTeams")->isEnabled() && !action("mnuExportTeams")->isEnabled());
        recommendAll();
        QVERIFY(print->isEnabled() && exportButton->isEnabled());
        QVERIFY(action("mnuPrintTeams")->isEnabled() && action("mnuExportTeams")->isEnabled());
        // The export is compared with TeamListing while the print is compared with
        // PrintedTeamListing: the two listings may differ, and each command must use its own.
        const QStringList listing = Lines(TeamListing(p_->Teams, p_->Pool.PoolPath));

        KeptPrinter printer;
        // The button and the menu action both print, so the printer counts 2 jobs; the lines kept
        // are the menu's, in 8-point type.
        print->click();
        action("mnuPrintTeams")->trigger();
        QCOMPARE(printer.jobs, 2);
        QCOMPARE(printer.lines, Lines(PrintedTeamListing(*p_)));
        QCOMPARE(printer.pointSize, 8);

        ScriptedDialogs dialogs;
        // Teams.txt does not exist, so no Replace question follows the save dialog.
        dialogs.expectSaveFile(path("Teams.txt"), QStringLiteral("Export Results As"));
        exportButton->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(QString::fromLatin1(test::ReadBytes(spath("Teams.txt")).c_str()),
                 listing.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

        // Reading the pool again leaves no teams to print.
        Child<QPushButton>(w_.get(), "cmdReset")->click();
        QVERIFY(!print->isEnabled() && !action("mnuExportTeams")->isEnabled());
    }

    // For the best team of three out of twelve, Improve Teams chooses who is in the team:
    // whoever it brings in leaves the Available list, whoever leaves comes back checked.
    void improveTeamsBringsInPeopleLeftOutAndListsThoseItReplaced() {
        // 12 people and one team of 3: after Recommend, 12 − 3 = 9 remain in the Available list.
        openVariedPool(12, 1, 3);
        recommendAll();
        QCOMPARE(listed(), 9);

        // The same improvement is run on a copy of the session's input. The comparisons below rely
        // on ImproveTeams giving the same teams and message for the same input, and BroughtIn > 0
        // makes sure someone from outside the team is brought in.
        SimulationInput expected = SimulationInputOf(*p_);
        const Improvement outcome = ImproveTeams(expected, {}, {});
        QVERIFY(outcome.BroughtIn > 0);
        ScriptedDialogs dialogs;
        dialogs.expectInform(QString::fromStdString(ImprovementMessage(outcome)));
        action("mnuImproveTeams")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));

        // The list shows the nine not in the team, all checked, and nobody of the team.
        auto* model = Child<QListView>(w_.get(), "lstInclude")->model();
        // Still 9 rows: each person brought in left the list and each person replaced came back,
        // so the count of 12 − 3 holds and every row is checked.
        QCOMPARE(model->rowCount(), 9);
        QStringList team;
        for (int s = 0; s < 3; ++s)
            team << QString::fromStdString(PersonLabel(p_->Teams.TeamGrid.At(0, s)));
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex item = model->index(row, 0);
            QCOMPARE(model->data(item, Qt::CheckStateRole).toInt(), int(Qt::Checked));
            QVERIFY2(!team.contains(model->data(item).toString()),
                     qPrintable(model->data(item).toString()));
        }
        for (int s = 0; s < 3; ++s)
            QCOMPARE(PersonLabel(p_->Teams.TeamGrid.At(0, s)),
                     PersonLabel(expected.Teams.TeamGrid.At(0, s)));
    }

    // Improve Teams follows Print's state, swaps only what the recommendation placed and
    // tells the change of the expected gain once.
    void improveTeamsShowsTheImprovedTeamsAndTellsTheGainOnce() {
        // 12 people, 4 teams of 3. Improve is off while there are no teams to improve.
        openVariedPool(12, 4, 3);
        QAction* improve = action("mnuImproveTeams");
        QCOMPARE(improve->text(), QStringLiteral("&Improve Teams"));
        QVERIFY(!improve->isEnabled());

        // P10 by hand into team 2, then the rest recommended.
        auto* list = Child<QListView>(w_.get(), "lstInclude");
        // The first row of the Available list is checked and placed by hand into the second team
        // (combo index 1); the check confirms that this is P10, in seat 0 of team index 1.
        list->model()->setData(list->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        auto* team = Child<QComboBox>(w_.get(), "cboTeamForSelected");
        QCOMPARE(team->count(), 4);
        team->setCurrentIndex(1);
        Child<QPushButton>(w_.get(), "cmdPlace")->click();
        QCOMPARE(PersonLabel(p_->Teams.TeamGrid.At(1, 0)), std::string("P10 (Clerk)"));
        recommendAll();
        QVERIFY(improve->isEnabled());
        // The results text after Recommend is kept, to show that the improvement changed it.
        const QString greedy = results();

        ScriptedDialogs dialogs;
        const SimulationInput before = SimulationInputOf(*p_);
        SimulationInput expected = before;
        const Improvement outcome = ImproveTeams(expected, {}, {});
        // Moved > 0 makes sure the improvement actually swaps people, so the checks below test a
        // change.
        QVERIFY(outcome.Moved > 0);
        dialogs.expectInform(QString::fromStdString(ImprovementMessage(outcome)));
        improve->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QVERIFY(QString::fromStdString(ImprovementMessage(outcome))
                    .startsWith(QStringLiteral("Improved the expected gain from ")));
        QVERIFY(results() != greedy);
        for (int t = 0; t < 4; ++t)
            for (int s = 0; s < 3; ++s)
                QCOMPARE(PersonLabel(p_->Teams.TeamGrid.At(t, s)),
                         PersonLabel(expected.Teams.TeamGrid.At(t, s)));
        // P10 stays where the hand put him, as the improvement swaps only what the recommendation
        // placed.
        QCOMPARE(PersonLabel(p_->Teams.TeamGrid.At(1, 0)), std::string("P10 (Clerk)"));
        // The results box shows the session's results text with CRLF line ends turned into LF.
        QCOMPARE(results(),
                 QString::fromStdString(p_->Setup.Controls.Results).replace("\r\n", "\n"));

        // What is printed is what is shown.
        KeptPrinter printer;
        action("mnuPrintTeams")->trigger();
        QCOMPARE(printer.lines, Lines(PrintedTeamListing(*p_)));

        // Reset reads the pool again and leaves no teams, so Improve is off again.
        Child<QPushButton>(w_.get(), "cmdReset")->click();
        QVERIFY(!improve->isEnabled());
    }

    void printPoolListsThePoolInItsPrintSpelling() {
        open(2);
        KeptPrinter printer;
        action("mnuPrintPool")->trigger();
        QCOMPARE(printer.jobs, 1);
        QCOMPARE(printer.lines, Lines(*PoolListingOf(*p_, PoolListingFor::Print)));
        // The third printed line (index 2) names the pool file and the last line gives the count,
        // 2 here.
        QCOMPARE(printer.lines[2], QStringLiteral("Profiles from Quorumcraft pool file Pool.qcp"));
        QCOMPARE(printer.lines.last(), QStringLiteral("Total Profiles: 2"));
    }

    // An export onto the pool's own files is refused as soon as it is chosen, without first
    // asking whether to replace the file it will not write.
    void exportOntoThePoolsOwnFilesIsRefusedBeforeAnyQuestion_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("doing");
        QTest::newRow("pool onto the pool") << "mnuExportPool"
                                            << "Export Pool As"
                                            << "Pool.qcp"
                                            << "Could not export the pool to";
        QTest::newRow("teams onto the attributes") << "mnuExportTeams"
                                                   << "Export Results As"
                                                   << "Pool.qca"
                                                   << "Could not export the teams to";
        QTest::newRow("pool as CSV onto the pool") << "mnuExportPoolCsv"
                                                   << "Export Pool as CSV"
                                                   << "Pool.qcp"
                                                   << "Could not export the pool to";
        QTest::newRow("teams as CSV onto the pool") << "mnuExportTeamsCsv"
                                                    << "Export Teams as CSV"
                                                    << "Pool.qcp"
                                                    << "Could not export the teams to";
    }

    void exportOntoThePoolsOwnFilesIsRefusedBeforeAnyQuestion() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(QString, target);
        QFETCH(QString, doing);
        // Teams are recommended so that the team exports are enabled and reach their save dialogs.
        open(2);
        recommendAll();
        const std::string chosen = spath(qPrintable(target));
        {
            // The target exists, so that a Replace question would come if nothing refused.
            QFile touch(QString::fromStdString(chosen));
            // Opening for writing creates an empty file, such as Pool.qca, which the pool may
            // lack; the QFile closes at the end of the block.
            if (!touch.exists())
                QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        // Reads the target's bytes each time it is called; the fixed text stands for a file that
        // cannot be read, so an unreadable target still compares equal before and after.
        const auto bytes = [&] {
            QFile file(QString::fromStdString(chosen));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
        };
        const QByteArray before = bytes();
        // The refusal message is built from CheckOutputTarget on the pool and the chosen path,
        // prefixed by the row's verb through Doing; it must be a failure for every row.
        const Status refusal = Doing(doing.toStdString(), CheckOutputTarget(p_->Pool, chosen));
        QVERIFY(!refusal.ok());
        ScriptedDialogs dialogs;
        // The script has the save dialog and the message but no Ask, so a Replace question would
        // fail the script.
        dialogs.expectSaveFile(QString::fromStdString(chosen), title)
            .expectInform(QString::fromStdString(refusal.error().Message()));
        action(qPrintable(command))->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(bytes(), before);
    }

    void cancelledDialogsWriteNothing() {
        open(2);
        recommendAll();
        const QStringList before = QDir(folder()).entryList(QDir::Files);
        ScriptedDialogs dialogs;
        // Each empty path is a cancelled dialog, in the order the four commands below are
        // triggered.
        dialogs.expectOpenFile(QString(), QStringLiteral("Open/New Pool"))
            .expectOpenFile(QString(), QStringLiteral("Graft Source"))
            .expectSaveFile(QString(), QStringLiteral("Export Pool As"))
            .expectSaveFile(QString(), QStringLiteral("Export Results As"));
        action("mnuOpenNewPool")->trigger();
        action("mnuGraft")->trigger();
        action("mnuExportPool")->trigger();
        action("mnuExportTeams")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(QDir(folder()).entryList(QDir::Files), before);
        QCOMPARE(w_->windowTitle(), QStringLiteral("Quorumcraft - Pool.qcp"));
        // The results are still shown: a cancelled Graft leaves the teams, unlike a completed one,
        // which empties them.
        QVERIFY(!results().isEmpty());
    }

    // Every file dialog of the window starts in the open pool's folder, not in the folder
    // the program was started from, and a save dialog suggests a name after the pool.
    void fileDialogsStartBesideThePool_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("name");
        // Each row is named after its command; open dialogs suggest no name, and save dialogs
        // suggest the pool's base name, with " Teams" for team outputs.
        const auto row = [](const char* command, const char* title, bool save, const char* name) {
            QTest::newRow(command) << QString::fromLatin1(command) << QString::fromLatin1(title)
                                   << save << QString::fromLatin1(name);
        };
        row("mnuOpenNewPool", "Open/New Pool", false, "");
        row("mnuGraft", "Graft Source", false, "");
        row("mnuImportPeople", "Import People (CSV)", false, "");
        row("mnuExportPool", "Export Pool As", true, "Pool.txt");
        row("mnuExportTeams", "Export Results As", true, "Pool Teams.txt");
        row("mnuExportPoolCsv", "Export Pool as CSV", true, "Pool.csv");
        row("mnuExportTeamsCsv", "Export Teams as CSV", true, "Pool Teams.csv");
        row("mnuPrintPool", "Save Print-out As", true, "Pool.pdf");
        row("mnuPrintTeams", "Save Print-out As", true, "Pool Teams.pdf");
    }

    void fileDialogsStartBesideThePool() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(bool, save);
        QFETCH(QString, name);
        open(3);
        recommendAll();
        // The default pool's folder lies elsewhere: Open/New starts beside the open pool too.
        QTemporaryDir elsewhere;
        // The default pool folder is pointed at a different temporary folder, so a dialog that
        // started there would not match folder(); it is removed when elsewhere goes out of scope.
        p_->Shell.DefaultPoolFolder = elsewhere.path().toStdString();
        // With no printer, each print command asks about a PDF first, and the Yes leads to the
        // "Save Print-out As" dialog checked here.
        NoPrinter none;
        ScriptedDialogs dialogs;
        if (command.startsWith(QLatin1String("mnuPrint")))
            dialogs.expectAsk(QStringLiteral("No printer is set up. Do you want to save the "
                                             "print-out as a PDF file instead?"),
                              true);
        if (save)
            dialogs.expectSaveFile(QString(), title);
        else
            dialogs.expectOpenFile(QString(), title);
        action(qPrintable(command))->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        // The last dialog of every command, cancelled, must start in the pool's folder and suggest
        // the row's name.
        QCOMPARE(dialogs.lastRequest().folder, folder());
        QCOMPARE(dialogs.lastRequest().name, name);
    }
};

// QTEST_MAIN supplies main and the application object the windows need; the .moc include after it
// is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(PoolCommandsWindowTest)
#include "PoolCommandsWindowTest.moc"
