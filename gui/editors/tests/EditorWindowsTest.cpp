/*
 * Drives both editor windows as a user would, against a pool file written into a fresh scratch
 * folder for each test function, and checks what the windows show and what the files hold
 * afterwards. init builds the folder, the program state and a ProfileEditor whose read-again step
 * is ReadAgain; each test then writes its records with Pool, which loads them as the program does.
 * Expected questions and notices, with their answers, are queued on ScriptedDialogs and checked
 * with done(). A modal attribute editor opened from the profile window is reached through
 * ModalDriver. The helpers type, paste and pick through QTest and real signals, so the windows'
 * handlers run as they would for user input.
 */
#include "Child.h"
#include "ModalDriver.h"
#include "ScriptedDialogs.h"
#include "editors/EditorState.h"
#include "editors/ProfileEditor.h"
#include "gui/editors/AttributeEditorWindow.h"
#include "gui/editors/ProfileEditorWindow.h"
#include "gui/toolkit/Cp1252Validator.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "support/Files.h"
#include "support/Pools.h"
#include "support/ScratchFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

using namespace qc;
using qc::test::Child;
using qc::test::ScriptedDialogs;
using test::Person;

namespace {

// The question asked before leaving a modified profile; its CR LF pairs are part of the text that
// must match.
const QString kProfilePrompt = QStringLiteral("The current profile may have been modified.\r\n\r\n"
                                              "Do you want to save any changes before proceeding?");
const QString kAttributePrompt =
    QStringLiteral("The current attribute may have been modified.\r\n\r\n"
                   "Do you want to save any changes before proceeding?");

QPushButton* Button(QWidget* window, const char* name) {
    return Child<QPushButton>(window, QString::fromLatin1(name));
}

// Replaces the whole text of a line edit as the user would.
void Retype(QLineEdit* edit, const QString& text) {
    // Selecting all and then pressing Backspace clears the box through key events, so textEdited
    // fires for the clearing as well as for each key typed after it.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Picks an item of a drop-down list as the user would.
void Pick(QComboBox* selector, const QString& text) {
    const int index = selector->findText(text);
    QVERIFY(index >= 0);
    // setCurrentIndex does not emit activated, which is the signal the windows listen to, so the
    // signal is emitted by hand after the selection.
    selector->setCurrentIndex(index);
    emit selector->activated(index);
}

// The message a failed write on this file shows.
// What a save into the pool tells once the file was made read-only; empty when it was not.
QString WriteFailure(const std::string& path) {
    // If the file still opens for writing, locking did not work. The empty result then makes the
    // test's last check fail.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return QString::fromStdString("Could not save the profile to " + path +
                                  ": the file is read-only");
}

// The text of a one-line or multi-line box.
QString TextOf(QWidget* box) {
    // Any box that is not a QLineEdit is taken to be a QPlainTextEdit.
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
}

// Types the text at the end of the box key by key, or pastes it there in one go.
void Enter(QWidget* box, const QString& text, bool pasted) {
    box->setFocus();
    // Let the focus arrive first, as it does for a user before the first key: a box that
    // selects its text on focus must do so before the typing, not in the middle of it.
    QCoreApplication::processEvents();
    // Ctrl+End puts the caret at the end of the whole text in either kind of box.
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    if (!pasted) {
        // Key by key, as a keyboard layout sends them: keyClicks takes Latin-1 only, and a
        // character beyond the basic plane comes as one key with both halves of its pair.
        for (qsizetype i = 0; i < text.size();) {
            // A high surrogate and the low one after it form one character, so U+1F600 is two
            // QChars sent as one key, while 'a' or U+0141 is one QChar.
            const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
            const QString key = text.mid(i, length);
            // ASCII goes through keyClick with its own character. Anything else goes as a key
            // event that carries the text and no key code.
            if (key[0].unicode() < 0x80)
                QTest::keyClick(box, key[0].toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, key, Qt::NoModifier);
            i += length;
        }
        return;
    }
    // A paste goes through the clipboard, so the box receives the whole text as one insertion.
    QApplication::clipboard()->setText(text);
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->paste();
    else
        qobject_cast<QPlainTextEdit*>(box)->paste();
}

// What of the program the editors' windows work on: the open pool and the editors' state.
struct Program {
    PoolState Pool;
    EditorState Editors;
};

// The program's reading of the pool after an editor changed it, as far as the editors
// follow it: the profiles, then the attribute set and the positions, each told to the
// pool's followers.
Status ReadAgain(PoolState& pool) {
    // A read error ends the reading before the pool state is touched.
    auto table = LoadProfileTable(pool.PoolPath);
    if (!table)
        return table.error();
    const bool hasRecords = !table->empty();
    // An empty file leaves ProfileTable(1) in place of the empty table that was read, and
    // PoolChanged is told whether there were records.
    pool.ProfileTable = hasRecords ? std::move(*table) : ProfileTable(1);
    pool.Events.PoolChanged(hasRecords);
    // The attribute set is loaded last, and its status is what the reading returns.
    return LoadAttributeSet(pool);
}

// What the user is told the first time a character is left out.
QString LeftOutNotice(const QString& character) {
    // %1 is the character left out; each test builds its expected notice from it.
    return QStringLiteral("Quorumcraft files store text in the Western European character set; "
                          "\"%1\" cannot be stored and was left out.")
        .arg(character);
}

} // namespace

class EditorWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void emptyPoolShowsTheNewProfileSlot();
    void saveOnTheNewSlotAppends();
    void newPositionSpellings_data();
    void newPositionSpellings();
    void aTypedPositionIsStoredAsShown_data();
    void aTypedPositionIsStoredAsShown();
    void deleteShowsWhatFollows_data();
    void deleteShowsWhatFollows();
    void deletingTheOnlyRecordEmptiesTheFile();
    void whatADeleteDidBesidesIsToldOnce();
    void cancelOnAModifiedProfileAsksAndYesSaves();
    void aProfileWithoutNamesIsNeverPrompted();
    void okOnAnUntouchedNewPoolWritesNothing();
    void newMovesTheFocusToTheFirstName();
    void typingInThePositionBoxReplacesThePlaceholder();
    void saveOnAnUntouchedNewSlotIsRefused();
    void okKeepsTheReservedLevelEntries();
    void notesKeepToTheirStoredWidth();
    void aReadOnlyPoolTellsTheFailure();
    void aPoolChangedByAnotherProgramIsReadAgainAndNothingWritten();
    void profileBoxesLeaveOutWhatCannotBeStored_data();
    void profileBoxesLeaveOutWhatCannotBeStored();
    void caretFollowsWhatWasKept();
    void aFileThatIsNoPoolIsReplacedOnlyAfterYes();

    void attributeEditorOpenings_data();
    void attributeEditorOpenings();
    void blankAttributeNameIsSavedAsUndefined();
    void okSavesAnUnchangedAttribute();
    void cancelAfterANameChangeAsksAndYesWrites();
    void attributeSaveGivesTheNewSlotItsDefaults();
    void attributeBoxesLeaveOutWhatCannotBeStored_data();
    void attributeBoxesLeaveOutWhatCannotBeStored();
    void anAttributeNameOpensOnAClickOrItsKey_data();
    void anAttributeNameOpensOnAClickOrItsKey();
    void tabLeavesTheTextBoxes_data();
    void tabLeavesTheTextBoxes();

private:
    // A pool of these records, loaded as the program loads it, and the editor's core.
    void Pool(const std::vector<ProfileRecord>& records);
    std::unique_ptr<ui::ProfileEditorWindow> ProfileWindow();
    // Reads record n, counted from 1, straight from the pool file rather than from the editor's
    // table.
    ProfileRecord Stored(int n) const { return *ReadRecord(p_->Pool.PoolPath, n); }

    std::unique_ptr<test::ScratchFolder> folder_;
    std::unique_ptr<Program> p_;
    std::unique_ptr<ProfileEditor> editor_;
};

void EditorWindowsTest::init() {
    // Named after the test function, so each test function works in its own folder.
    folder_ = std::make_unique<test::ScratchFolder>(QTest::currentTestFunction());
    p_ = std::make_unique<Program>();
    p_->Pool.PoolPath = folder_->Path("Pool.qcp");
    // The editor's read-again step is the program's own reading, so a save or a delete reloads
    // PoolState as the program would.
    editor_ = std::make_unique<ProfileEditor>(p_->Pool, p_->Editors,
                                              [this] { return ReadAgain(p_->Pool); });
    // The left-out notice is told once a session; forgetting it here lets every test expect the
    // notice again.
    ui::ForgetCp1252Notice();
}

void EditorWindowsTest::cleanup() {
    // Torn down in the reverse order of making: first the editor, then the state it refers to, and
    // last the folder holding the pool file.
    editor_.reset();
    p_.reset();
    folder_.reset();
}

void EditorWindowsTest::Pool(const std::vector<ProfileRecord>& records) {
    test::WritePool(p_->Pool.PoolPath, records);
    QVERIFY(ReadAgain(p_->Pool));
}

std::unique_ptr<ui::ProfileEditorWindow> EditorWindowsTest::ProfileWindow() {
    // Made without an owner, so the creation step's outcome is told with a null parent.
    auto window = std::make_unique<ui::ProfileEditorWindow>(*editor_, nullptr);
    // Shown but not run with exec, so the test can drive the window without a modal loop.
    window->show();
    return window;
}

void EditorWindowsTest::emptyPoolShowsTheNewProfileSlot() {
    Pool({});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    // An empty pool shows a single slot, the new one, with no records saved.
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 1 (0 Saved)"));
    QCOMPARE(w->height(), 553);
    QVERIFY(w->width() >= 833);
    QCOMPARE(Child<QComboBox>(w.get(), "cboPosition")->currentText(), QStringLiteral("NEW"));
    QCOMPARE(Child<QComboBox>(w.get(), "cboOwnAttributes_0")->currentText(),
             QStringLiteral("Moderate(ly)"));
    QCOMPARE(Child<QComboBox>(w.get(), "cboCompatibility_19")->currentText(),
             QStringLiteral("Neutral"));
    QCOMPARE(Child<QLabel>(w.get(), "lblOwnAttributes_1")->text(), QStringLiteral("Technical   "));
    QCOMPARE(Child<QLabel>(w.get(), "lblCompatibility_2")->toolTip(),
             QStringLiteral("Works well in a team"));
    // Item 6 of the compatibility selector carries -3, because the items are listed highest first
    // with their values as item data.
    QCOMPARE(Child<QComboBox>(w.get(), "cboCompatibility_0")->itemData(6).toInt(), -3);
    QVERIFY(!Button(w.get(), "cmdPrevious")->isEnabled());
    QVERIFY(Button(w.get(), "cmdNext")->isEnabled());
    QVERIFY(Button(w.get(), "cmdNew")->isDefault());
    QCOMPARE(Button(w.get(), "cmdPrevious")->text(), QStringLiteral("< Previous "));

    // Next and Delete on the only, unsaved slot ask nothing and leave the caption as it was;
    // done() confirms that no question came.
    Button(w.get(), "cmdNext")->click();
    Button(w.get(), "cmdDelete")->click();
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 1 (0 Saved)"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::saveOnTheNewSlotAppends() {
    Pool({Person("", "Ann")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    Button(w.get(), "cmdNew")->click();
    // New on a pool of one record goes to slot 2, past the saved records, where Next is disabled.
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 2 (1 Saved)"));
    QVERIFY(!Button(w.get(), "cmdNext")->isEnabled());
    QTest::keyClicks(Child<QLineEdit>(w.get(), "txtLastName"), QStringLiteral("Baker"));
    Pick(Child<QComboBox>(w.get(), "cboCompatibility_4"), QStringLiteral("Slightly Negative"));
    Button(w.get(), "cmdSave")->click();
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 2 (2 Saved)"));
    QCOMPARE(Stored(2).LastName.Text(), std::string("Baker"));
    // The picked level is stored as its value: Slightly Negative is -1.
    QCOMPARE(Stored(2).CompatLevels[4], std::int16_t(-1));
    // The save made the editor read the pool again through ReadAgain.
    QCOMPARE(p_->Pool.ProfileTable.size(), std::size_t(2)); // read again

    QVERIFY(Button(w.get(), "cmdNext")->isEnabled());
    Button(w.get(), "cmdNext")->click();
    // After the save, slot 2 is a saved record, so Next leads to a new slot 3 with blank fields
    // and neutral levels.
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 3 (2 Saved)"));
    QCOMPARE(Child<QLineEdit>(w.get(), "txtLastName")->text(), QString());
    QCOMPARE(Child<QComboBox>(w.get(), "cboCompatibility_4")->currentText(),
             QStringLiteral("Neutral"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::newPositionSpellings_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // NEW, with or without blanks around it, is the placeholder and is stored empty; other letter
    // cases are positions of their own.
    QTest::newRow("NEW") << "NEW"
                         << "";
    QTest::newRow("blanks around NEW") << " NEW "
                                       << "";
    QTest::newRow("new") << "new"
                         << "new";
    QTest::newRow("New") << "New"
                         << "New";
}

void EditorWindowsTest::newPositionSpellings() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Pool({});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    // A name of its own, so that the placeholder rows are still worth saving.
    QTest::keyClicks(Child<QLineEdit>(w.get(), "txtLastName"), QStringLiteral("Lee"));
    Retype(Child<QComboBox>(w.get(), "cboPosition")->lineEdit(), typed);
    Button(w.get(), "cmdSave")->click();
    QCOMPARE(QString::fromStdString(Stored(1).Position.Text()), stored);
    QCOMPARE(Stored(1).InUse, True16);
    QCOMPARE(Child<QComboBox>(w.get(), "cboPosition")->currentText(),
             stored.isEmpty() ? QStringLiteral("NEW") : stored);
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::aTypedPositionIsStoredAsShown_data() {
    QTest::addColumn<QString>("typed");
    // "Cl" is completed from the listed Clerk, while "clerk" must stay lower case because the
    // completer matches letter case.
    QTest::newRow("completed") << "Cl";
    QTest::newRow("other letter case") << "clerk";
}

void EditorWindowsTest::aTypedPositionIsStoredAsShown() {
    QFETCH(QString, typed);
    Pool({Person("", "Al", "Clerk"), Person("", "Bo", "Clerk")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    // The focus changes that end the edit take effect only in an active window, so the test waits
    // for activation first.
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    Button(w.get(), "cmdNew")->click();
    auto* position = Child<QComboBox>(w.get(), "cboPosition");
    Retype(position->lineEdit(), typed);
    Child<QLineEdit>(w.get(), "txtFirstName")->setFocus(); // leaving the box ends the edit
    // Whatever the box shows once the edit has ended, completed or not, is what must be stored.
    const QString shown = position->currentText();
    QVERIFY2(shown.startsWith(typed), qPrintable(shown));
    Button(w.get(), "cmdSave")->click();
    // The new profile is record 3, after Al and Bo.
    QCOMPARE(QString::fromStdString(Stored(3).Position.Text()), shown);
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::deleteShowsWhatFollows_data() {
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    // Deleting record 2 of three shows Cy, which is now record 2. Deleting the last record shows
    // the new slot after the two that remain, as record 3.
    QTest::newRow("middle") << 2 << "Profiles - 2 (2 Saved)"
                            << "Cy";
    QTest::newRow("last") << 3 << "Profiles - 3 (2 Saved)"
                          << "";
}

void EditorWindowsTest::deleteShowsWhatFollows() {
    QFETCH(int, record);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    Pool({Person("", "Al"), Person("", "Bo"), Person("", "Cy")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    for (int k = 1; k < record; ++k)
        Button(w.get(), "cmdNext")->click();
    dialogs.expectAsk(QStringLiteral("Are you sure you want to delete the current profile?"), true);
    Button(w.get(), "cmdDelete")->click();
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(Child<QLineEdit>(w.get(), "txtFirstName")->text(), shown);
    // RecordCount reads the file, while ProfileTable is the editor's reloaded copy; both must have
    // dropped to two.
    QCOMPARE(*RecordCount(p_->Pool.PoolPath), 2);
    QCOMPARE(p_->Pool.ProfileTable.size(), std::size_t(2)); // read again
    if (shown.isEmpty()) {
        // The new slot shows the placeholder position and the middle levels.
        QCOMPARE(Child<QComboBox>(w.get(), "cboPosition")->currentText(), QStringLiteral("NEW"));
        QCOMPARE(Child<QComboBox>(w.get(), "cboOwnAttributes_7")->currentText(),
                 QStringLiteral("Moderate(ly)"));
    }
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::deletingTheOnlyRecordEmptiesTheFile() {
    Pool({Person("", "Al")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    dialogs.expectAsk(QStringLiteral("Are you sure you want to delete the current profile?"), true);
    Button(w.get(), "cmdDelete")->click();
    // Deleting the last record leaves a file of zero bytes rather than removing the file.
    QCOMPARE(std::filesystem::file_size(p_->Pool.PoolPath), std::uintmax_t(0));
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 1 (0 Saved)"));
    QVERIFY(dialogs.done());
}

// What the change's follower has to tell (the rules a delete took the person out of) is
// told once after the delete, and not again by the next step.
void EditorWindowsTest::whatADeleteDidBesidesIsToldOnce() {
    Pool({Person("", "Al"), Person("", "Bo")});
    // The fourth argument is the change's follower, whose text the window tells after a command.
    // This follower speaks only for deletes.
    editor_ = std::make_unique<ProfileEditor>(
        p_->Pool, p_->Editors, [this] { return ReadAgain(p_->Pool); },
        [](const ProfileChange& change) -> Result<std::string> {
            if (change.What != ProfileChange::Kind::Deleted)
                return std::string();
            // Record is the number of the deleted profile, which is 1 (Al) in this test.
            return "Record " + std::to_string(change.Record) + " was taken out of a rule.";
        });
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    dialogs.expectAsk(QStringLiteral("Are you sure you want to delete the current profile?"), true);
    dialogs.expectInform(QStringLiteral("Record 1 was taken out of a rule."));
    Button(w.get(), "cmdDelete")->click();
    QVERIFY(dialogs.done());
    // Next makes tellOutcome ask for the notice again. Nothing is pending by then, so no second
    // message may show, which the second done() checks.
    Button(w.get(), "cmdNext")->click();
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::cancelOnAModifiedProfileAsksAndYesSaves() {
    Pool({Person("", "Al")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    QTest::keyClicks(Child<QLineEdit>(w.get(), "txtLastName"), QStringLiteral("Stone"));
    // Yes saves before closing: the window closes, and record 1 holds the typed name.
    dialogs.expectAsk(kProfilePrompt, true);
    Button(w.get(), "cmdCancel")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(Stored(1).LastName.Text(), std::string("Stone"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::aFileThatIsNoPoolIsReplacedOnlyAfterYes() {
    // These 19 bytes do not make a pool of whole profiles, so the editor must ask before replacing
    // the file.
    const std::string text = "Name,Role\nAnn,Lead\n";
    test::WriteBytes(p_->Pool.PoolPath, text);
    QVERIFY(ReadAgain(p_->Pool));
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    QTest::keyClicks(Child<QLineEdit>(w.get(), "txtLastName"), QStringLiteral("Stone"));
    const QString question = QString::fromStdString(
        "The file " + p_->Pool.PoolPath +
        " is not a Quorumcraft pool: it holds 19 bytes that are no whole profile.\r\n\r\n"
        "Replace it by a new pool?");

    // Answering No leaves the file byte for byte as it was.
    dialogs.expectAsk(question, false);
    Button(w.get(), "cmdSave")->click();
    QCOMPARE(test::ReadBytes(p_->Pool.PoolPath), text);
    // Cancel asks to save first, and Yes there leads to the same replace question. Answering No to
    // it keeps the window open with the typed name.
    dialogs.expectAsk(kProfilePrompt, true);
    dialogs.expectAsk(question, false);
    Button(w.get(), "cmdCancel")->click();
    QVERIFY(w->isVisible());
    QCOMPARE(test::ReadBytes(p_->Pool.PoolPath), text);
    QCOMPARE(Child<QLineEdit>(w.get(), "txtLastName")->text(), QStringLiteral("Stone"));

    // Only a Yes replaces the file, with a pool of exactly one record holding the edit.
    dialogs.expectAsk(question, true);
    Button(w.get(), "cmdSave")->click();
    QCOMPARE(std::filesystem::file_size(p_->Pool.PoolPath), std::uintmax_t(ProfileRecordSize));
    QCOMPARE(Stored(1).LastName.Text(), std::string("Stone"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 1 (1 Saved)"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::aProfileWithoutNamesIsNeverPrompted() {
    Pool({});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    // Clearing the placeholder leaves the position empty, so the profile has no first name, last
    // name or position.
    Retype(Child<QComboBox>(w.get(), "cboPosition")->lineEdit(), QString());
    QTest::keyClicks(Child<QPlainTextEdit>(w.get(), "txtNotes"), QStringLiteral("dropped"));
    // The profile counts as modified, yet Cancel asks nothing and writes nothing for a profile
    // without any name.
    QVERIFY(p_->Editors.ProfileModified);
    Button(w.get(), "cmdCancel")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(*RecordCount(p_->Pool.PoolPath), 0);
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::newMovesTheFocusToTheFirstName() {
    Pool({Person("", "Al")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The focus starts on New, so the check below shows that the click moved it to the first name.
    Button(w.get(), "cmdNew")->setFocus();
    Button(w.get(), "cmdNew")->click();
    QCOMPARE(QApplication::focusWidget(), Child<QLineEdit>(w.get(), "txtFirstName"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::typingInThePositionBoxReplacesThePlaceholder() {
    Pool({});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* position = Child<QComboBox>(w.get(), "cboPosition");
    // The click brings the focus with MouseFocusReason. The window's filter selects the
    // placeholder and swallows this click's press, so the typed word replaces NEW instead of being
    // added to it.
    QTest::mouseClick(position->lineEdit(), Qt::LeftButton);
    QVERIFY(position->lineEdit()->hasFocus());
    QTest::keyClicks(position->lineEdit(), QStringLiteral("Engineer"));
    QCOMPARE(position->currentText(), QStringLiteral("Engineer"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::okOnAnUntouchedNewPoolWritesNothing() {
    Pool({});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    // OK on the untouched new slot of an empty pool writes no record.
    Button(w.get(), "cmdOK")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(*RecordCount(p_->Pool.PoolPath), 0);
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::saveOnAnUntouchedNewSlotIsRefused() {
    Pool({Person("", "Al")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    Button(w.get(), "cmdNew")->click();
    // The refusal is told, and neither the file nor the caption changes.
    dialogs.expectInform(
        QStringLiteral("You must enter at least a first name,\r\nlast name or position."));
    Button(w.get(), "cmdSave")->click();
    QCOMPARE(*RecordCount(p_->Pool.PoolPath), 1);
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 2 (1 Saved)"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::okKeepsTheReservedLevelEntries() {
    // OK must write back level entries 20 and 39, set here by hand, exactly as they were read.
    ProfileRecord al = Person("", "Al");
    al.OwnLevels[20] = 5;
    al.CompatLevels[39] = -7;
    Pool({al});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    // "an" is typed after the stored Al, so the first name saved is Alan.
    QTest::keyClicks(Child<QLineEdit>(w.get(), "txtFirstName"), QStringLiteral("an"));
    Button(w.get(), "cmdOK")->click();
    QVERIFY(!w->isVisible());
    QCOMPARE(Stored(1).FirstName.Text(), std::string("Alan"));
    QCOMPARE(Stored(1).OwnLevels[20], std::int16_t(5));
    QCOMPARE(Stored(1).CompatLevels[39], std::int16_t(-7));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::notesKeepToTheirStoredWidth() {
    Pool({Person("", "Al")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    auto* notes = Child<QPlainTextEdit>(w.get(), "txtNotes");
    // Each line break is stored as CR LF, two of the 1750 characters.
    notes->setPlainText(QStringLiteral("a\n") + QString(1800, QLatin1Char('b')));
    QCOMPARE(notes->toPlainText().size(), 2 + 1747);
    // setPlainText is not typing, yet its textChanged still reaches the editor and marks the
    // profile modified.
    QVERIFY(p_->Editors.ProfileModified);
    Button(w.get(), "cmdSave")->click();
    QCOMPARE(Stored(1).Notes.Text().size(), std::size_t(1750));
    // The position box takes the name width, 12.
    QCOMPARE(Child<QComboBox>(w.get(), "cboPosition")->lineEdit()->maxLength(), 12);
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::aReadOnlyPoolTellsTheFailure() {
    Pool({Person("", "Al")});
    const std::string before = test::ReadBytes(p_->Pool.PoolPath);
    // Making a file read-only may not be possible everywhere; under CI that is a failure,
    // elsewhere the test is skipped.
    if (!test::LockFile(p_->Pool.PoolPath)) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("cannot make a file read-only here");
        QSKIP("cannot make a file read-only here");
    }
    // The expected message is taken while the file is locked and before the window opens.
    const QString failure = WriteFailure(p_->Pool.PoolPath);
    {
        // The dialogs and the window belong to this block and are destroyed before the file is
        // unlocked.
        ScriptedDialogs dialogs;
        auto w = ProfileWindow();
        QTest::keyClicks(Child<QLineEdit>(w.get(), "txtFirstName"), QStringLiteral("an"));
        dialogs.expectInform(failure);
        Button(w.get(), "cmdSave")->click();
        // The editor stays usable and keeps the edit; leaving still offers to save it.
        QCOMPARE(Child<QLineEdit>(w.get(), "txtFirstName")->text(), QStringLiteral("Alan"));
        dialogs.expectAsk(kProfilePrompt, false);
        Button(w.get(), "cmdCancel")->click();
        QVERIFY(!w->isVisible());
        QVERIFY(dialogs.done());
    }
    // The file is unlocked before the checks, so a failing check does not leave a read-only file
    // behind in the scratch folder.
    test::UnlockFile(p_->Pool.PoolPath);
    QVERIFY(!failure.isEmpty());
    QVERIFY(test::ReadBytes(p_->Pool.PoolPath) == before);
}

// Another program removes the record before the one shown: Delete and then Save would
// hit the person who moved into its number. Neither writes; each tells so and shows the
// record that was shown, where it is now.
void EditorWindowsTest::aPoolChangedByAnotherProgramIsReadAgainAndNothingWritten() {
    Pool({Person("", "Al"), Person("", "Bo"), Person("", "Cy")});
    // The expected message is built by PoolReadAgainMessage from the pool path and the text
    // "Nothing was saved.".
    const QString changed =
        QString::fromStdString(PoolReadAgainMessage(p_->Pool.PoolPath, "Nothing was saved."));
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    Button(w.get(), "cmdNext")->click();
    QCOMPARE(Child<QLineEdit>(w.get(), "txtFirstName")->text(), QStringLiteral("Bo"));

    // Al is removed without the editor knowing, so Bo, shown as record 2, is now record 1.
    test::WritePool(p_->Pool.PoolPath, {Person("", "Bo"), Person("", "Cy")});
    std::string before = test::ReadBytes(p_->Pool.PoolPath);
    // After the Yes, the editor finds the change, writes nothing and tells it. The window then
    // shows Bo as record 1 of 2.
    dialogs.expectAsk(QStringLiteral("Are you sure you want to delete the current profile?"), true)
        .expectInform(changed);
    Button(w.get(), "cmdDelete")->click();
    QVERIFY(test::ReadBytes(p_->Pool.PoolPath) == before);
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 1 (2 Saved)"));
    QCOMPARE(Child<QLineEdit>(w.get(), "txtFirstName")->text(), QStringLiteral("Bo"));
    QCOMPARE(p_->Pool.ProfileTable.size(), std::size_t(2)); // read again

    Button(w.get(), "cmdNext")->click(); // Cy, record 2
    // Zed is put in front, so Cy, shown as record 2, is now record 3, and saving Cyril over record
    // 2 would overwrite Bo.
    test::WritePool(p_->Pool.PoolPath, {Person("", "Zed"), Person("", "Bo"), Person("", "Cy")});
    before = test::ReadBytes(p_->Pool.PoolPath);
    Retype(Child<QLineEdit>(w.get(), "txtFirstName"), QStringLiteral("Cyril"));
    dialogs.expectInform(changed);
    Button(w.get(), "cmdSave")->click();
    QVERIFY(test::ReadBytes(p_->Pool.PoolPath) == before);
    // The edit to Cyril is dropped, and the window shows Cy as stored, at the number it now has.
    QCOMPARE(w->windowTitle(), QStringLiteral("Profiles - 3 (3 Saved)"));
    QCOMPARE(Child<QLineEdit>(w.get(), "txtFirstName")->text(), QStringLiteral("Cy"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::profileBoxesLeaveOutWhatCannotBeStored_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("leftOut");
    // Each row gives the box, whether the text is pasted, what is entered, what the box then
    // shows, and the character the one notice names. Only the first character left out is named.
    QTest::newRow("first name typed")
        << "txtFirstName" << false << QStringLiteral("\u0141ukasz") << "ukasz"
        << "\u0141";
    QTest::newRow("first name pasted")
        << "txtFirstName" << true << QStringLiteral("\u0141ukasz") << "ukasz"
        << "\u0141";
    QTest::newRow("last name pasted") << "txtLastName" << true << QStringLiteral("Zo\u00EB \u65E5")
                                      << QStringLiteral("Zo\u00EB ") << QStringLiteral("\u65E5");
    // The emoji is a surrogate pair, and its two halves are left out together, never one half
    // alone.
    QTest::newRow("position pasted") << "cboPosition" << true << QStringLiteral("Chef\U0001F600!")
                                     << "Chef!" << QStringLiteral("\U0001F600");
    QTest::newRow("notes typed") << "txtNotes" << false << QStringLiteral("\u20AC \u03A9")
                                 << QStringLiteral("\u20AC ") << QStringLiteral("\u03A9");
    QTest::newRow("notes pasted") << "txtNotes" << true << QStringLiteral("a\n\u0141b\U0001F600c")
                                  << "a\nbc" << QStringLiteral("\u0141");
}

void EditorWindowsTest::profileBoxesLeaveOutWhatCannotBeStored() {
    QFETCH(QString, box);
    QFETCH(bool, pasted);
    QFETCH(QString, entered);
    QFETCH(QString, shown);
    QFETCH(QString, leftOut);
    Pool({Person("", "")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    // For the position, the target is the combo box's line edit, which receives the keys and the
    // paste.
    QWidget* target = box == QStringLiteral("cboPosition")
                          ? Child<QComboBox>(w.get(), box)->lineEdit()
                          : static_cast<QWidget*>(Child<QWidget>(w.get(), box));
    if (auto* line = qobject_cast<QLineEdit*>(target))
        line->clear();
    else
        qobject_cast<QPlainTextEdit*>(target)->clear();

    dialogs.expectInform(LeftOutNotice(leftOut));
    Enter(target, entered, pasted);
    QCoreApplication::processEvents();
    QCOMPARE(TextOf(target), shown);
    if (auto* line = qobject_cast<QLineEdit*>(target))
        QCOMPARE(line->cursorPosition(), shown.size());
    const ProfileForm& form = editor_->Form();
    // The editor's form must hold exactly what the box shows, so nothing that was left out reaches
    // the editor.
    const std::string stored = box == QStringLiteral("txtFirstName")  ? form.FirstName
                               : box == QStringLiteral("txtLastName") ? form.LastName
                               : box == QStringLiteral("cboPosition") ? form.PositionText
                                                                      : form.Notes;
    QCOMPARE(QString::fromStdString(stored), shown);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));

    // Told once a session: a second refusal leaves the character out without a word.
    Enter(target, QStringLiteral("\u03A9"), !pasted);
    QCoreApplication::processEvents();
    QCOMPARE(TextOf(target), shown);
    // A second character outside the set, entered the other way this time, is also dropped, and
    // shown() still counts only the one notice.
    QCOMPARE(dialogs.shown().size(), 1);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
}

void EditorWindowsTest::caretFollowsWhatWasKept() {
    Pool({Person("", "")});
    ScriptedDialogs dialogs;
    auto w = ProfileWindow();
    auto* first = Child<QLineEdit>(w.get(), "txtFirstName");
    // With the caret at 1, between a and b, only x of the three pasted characters is kept. The
    // text becomes axb, and the caret lands after x, at 2.
    first->setText(QStringLiteral("ab"));
    first->setCursorPosition(1);
    dialogs.expectInform(LeftOutNotice(QStringLiteral("\u0141")));
    QApplication::clipboard()->setText(QStringLiteral("\u0141x\U0001F600"));
    first->paste();
    QCoreApplication::processEvents();
    QCOMPARE(first->text(), QStringLiteral("axb"));
    QCOMPARE(first->cursorPosition(), 2);
    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
}

void EditorWindowsTest::attributeEditorOpenings_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("first") << 1 << false << true;
    // Attribute 1 has no Previous and attribute 20 has no Next. The default button is Next where
    // Next is enabled, and Previous on the last attribute.
    QTest::newRow("last") << 20 << true << false;
}

void EditorWindowsTest::attributeEditorOpenings() {
    QFETCH(int, number);
    QFETCH(bool, previous);
    QFETCH(bool, next);
    Pool({});
    ScriptedDialogs dialogs;
    p_->Editors.CurrentAttributeNumber = number;
    ui::AttributeEditorWindow w(p_->Pool, p_->Editors, nullptr);
    QVERIFY(w.created());
    QCOMPARE(w.height(), 337);
    QVERIFY(w.width() >= 433);
    QCOMPARE(w.windowTitle(), QStringLiteral("Attributes - %1 of 20").arg(number));
    // The name's label shows all its text and keeps a gap before its box.
    const auto* nameLabel = Child<QLabel>(&w, "lblAttributeName");
    // The label's size hint fits its width, and the name box starts at least 4 pixels past the end
    // of the label's text.
    QVERIFY(nameLabel->sizeHint().width() <= nameLabel->width());
    QVERIFY(nameLabel->x() + nameLabel->sizeHint().width() + 4 <=
            Child<QLineEdit>(&w, "txtAttributeName")->x());
    QCOMPARE(Button(&w, "cmdPrevious")->isEnabled(), previous);
    QCOMPARE(Button(&w, "cmdNext")->isEnabled(), next);
    QCOMPARE(Button(&w, "cmdPrevious")->isDefault(), !next);
    QCOMPARE(Button(&w, "cmdNext")->isDefault(), next);
    // The attribute file exists beside the pool once the window has been created.
    QVERIFY(std::filesystem::exists(AttributePath(p_->Pool.PoolPath)));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::blankAttributeNameIsSavedAsUndefined() {
    Pool({});
    ScriptedDialogs dialogs;
    auto profiles = ProfileWindow();
    p_->Editors.CurrentAttributeNumber = 2;
    // The profile window is the owner, so the checks below see its labels rendered again after the
    // save.
    ui::AttributeEditorWindow w(p_->Pool, p_->Editors, profiles.get());
    w.show();
    // Two blanks count as no name, so the name is stored as UNDEFINED. Both of the profile
    // window's row-1 labels (attribute 2) show it padded to 12 characters.
    Retype(Child<QLineEdit>(&w, "txtAttributeName"), QStringLiteral("  "));
    Button(&w, "cmdOK")->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(ReadAttributeRecord(AttributePath(p_->Pool.PoolPath), 2)->Name.Text(),
             std::string("UNDEFINED"));
    QCOMPARE(Child<QLabel>(profiles.get(), "lblOwnAttributes_1")->text(),
             QStringLiteral("UNDEFINED   "));
    QCOMPARE(Child<QLabel>(profiles.get(), "lblCompatibility_1")->text(),
             QStringLiteral("UNDEFINED   "));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::okSavesAnUnchangedAttribute() {
    Pool({});
    AttributeTable table = DefaultAttributeSet();
    QVERIFY(WriteAttributeFile(AttributePath(p_->Pool.PoolPath), table));
    // Stored off the left edge, as no save of this program leaves it.
    AttributeRecord first = table[0];
    // The name is blanked and Creative is written two bytes in, so the stored name starts with two
    // blanks.
    first.Name.Bytes().fill(' ');
    std::copy_n("Creative", 8, first.Name.Bytes().begin() + 2);
    QVERIFY(WriteAttributeRecord(AttributePath(p_->Pool.PoolPath), 1, first));

    ScriptedDialogs dialogs;
    ui::AttributeEditorWindow w(p_->Pool, p_->Editors, nullptr);
    w.show();
    Button(&w, "cmdOK")->click();
    QVERIFY(!w.isVisible());
    // OK with no edit still writes: the name comes back left-aligned in its 12 stored characters.
    QCOMPARE(ReadAttributeRecord(AttributePath(p_->Pool.PoolPath), 1)->Name.Stored(),
             std::string("Creative    "));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::cancelAfterANameChangeAsksAndYesWrites() {
    Pool({});
    ScriptedDialogs dialogs;
    ui::AttributeEditorWindow w(p_->Pool, p_->Editors, nullptr);
    w.show();
    Retype(Child<QLineEdit>(&w, "txtAttributeName"), QStringLiteral("Patient"));
    // Does Not Occur is stored as 0 in Occurrence.
    Pick(Child<QComboBox>(&w, "cboOccurrence"), QStringLiteral("Does Not Occur"));
    dialogs.expectAsk(kAttributePrompt, true);
    Button(&w, "cmdCancel")->click();
    QVERIFY(!w.isVisible());
    const AttributeRecord r = *ReadAttributeRecord(AttributePath(p_->Pool.PoolPath), 1);
    QCOMPARE(r.Name.Text(), std::string("Patient"));
    QCOMPARE(r.Occurrence, std::int16_t(0));
    // The program's table is updated too, at element 0 for attribute 1.
    QCOMPARE(p_->Pool.AttributeTable[0].Name.Text(), std::string("Patient"));
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::attributeSaveGivesTheNewSlotItsDefaults() {
    Pool({});
    ScriptedDialogs dialogs;
    auto profiles = ProfileWindow();
    // The attribute editor opens modal over the profile editor.
    test::ModalDriver attributes("frmAttributes", [](QWidget* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Attributes - 4 of 20"));
        Retype(Child<QLineEdit>(w, "txtAttributeName"), QStringLiteral("Frank"));
        Pick(Child<QComboBox>(w, "cboOwnAttributesDefault"), QStringLiteral("None"));
        Pick(Child<QComboBox>(w, "cboCompatibilityDefault"), QStringLiteral("Extremely Positive"));
        Button(w, "cmdOK")->click();
    });
    // Compatibility row 3 opens attribute 4. After OK, that row's selectors in the profile window
    // take the new defaults.
    QTest::mouseClick(Child<QLabel>(profiles.get(), "lblCompatibility_3"), Qt::LeftButton);
    QVERIFY(attributes.acted());
    QCOMPARE(Child<QLabel>(profiles.get(), "lblOwnAttributes_3")->text(),
             QStringLiteral("Frank       "));
    QCOMPARE(Child<QComboBox>(profiles.get(), "cboOwnAttributes_3")->currentText(),
             QStringLiteral("None"));
    QCOMPARE(Child<QComboBox>(profiles.get(), "cboCompatibility_3")->currentText(),
             QStringLiteral("Extremely Positive"));
    // Row 2 keeps the middle level; only the edited attribute's row takes the new defaults.
    QCOMPARE(Child<QComboBox>(profiles.get(), "cboOwnAttributes_2")->currentText(),
             QStringLiteral("Moderate(ly)"));
    // Filling in the defaults does not count as an edit of the profile.
    QVERIFY(!p_->Editors.ProfileModified);
    QVERIFY(dialogs.done());
}

void EditorWindowsTest::attributeBoxesLeaveOutWhatCannotBeStored_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("pasted");
    QTest::newRow("name typed") << "txtAttributeName" << false;
    QTest::newRow("name pasted") << "txtAttributeName" << true;
    QTest::newRow("description typed") << "txtAttributeDescription" << false;
    QTest::newRow("description pasted") << "txtAttributeDescription" << true;
}

void EditorWindowsTest::attributeBoxesLeaveOutWhatCannotBeStored() {
    QFETCH(QString, box);
    QFETCH(bool, pasted);
    Pool({});
    ScriptedDialogs dialogs;
    ui::AttributeEditorWindow w(p_->Pool, p_->Editors, nullptr);
    w.show();
    QWidget* target = Child<QWidget>(&w, box);
    const QString before = TextOf(target);
    dialogs.expectInform(LeftOutNotice(QStringLiteral("\u0141")));
    // U+0141 is left out with the notice and é is kept; the next character outside the set is then
    // left out without a word.
    Enter(target, QStringLiteral("\u0141\u00E9"), pasted);
    QCoreApplication::processEvents();
    QCOMPARE(TextOf(target), before + QStringLiteral("\u00E9"));
    Enter(target, QStringLiteral("\u65E5"), pasted);
    QCoreApplication::processEvents();
    QCOMPARE(TextOf(target), before + QStringLiteral("\u00E9"));
    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
}

void EditorWindowsTest::anAttributeNameOpensOnAClickOrItsKey_data() {
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("key"); // 0 for a click
    QTest::newRow("own, one click") << "lblOwnAttributes_6" << 0;
    QTest::newRow("compatibility, one click") << "lblCompatibility_6" << 0;
    QTest::newRow("own, Space") << "lblOwnAttributes_6" << int(Qt::Key_Space);
    QTest::newRow("compatibility, Enter") << "lblCompatibility_6" << int(Qt::Key_Return);
}

void EditorWindowsTest::anAttributeNameOpensOnAClickOrItsKey() {
    QFETCH(QString, label);
    QFETCH(int, key);
    Pool({Person("", "Al")});
    ScriptedDialogs dialogs;
    auto profiles = ProfileWindow();
    QApplication::setActiveWindow(profiles.get());
    QVERIFY(QTest::qWaitForWindowActive(profiles.get()));
    auto* name = Child<QLabel>(profiles.get(), label);
    test::ModalDriver attributes("frmAttributes", [](QWidget* w) {
        QCOMPARE(w->windowTitle(), QStringLiteral("Attributes - 7 of 20"));
        Button(w, "cmdCancel")->click();
    });
    if (key == 0) {
        QTest::mouseClick(name, Qt::LeftButton);
    } else {
        // The focus arrives as the keyboard would bring it, because Enter and Space act only on a
        // focused label.
        name->setFocus(Qt::TabFocusReason);
        QVERIFY(name->hasFocus());
        QTest::keyClick(name, Qt::Key(key));
    }
    // The label in row 6 opened attribute 7, which the driver checked and then cancelled.
    QVERIFY(attributes.acted());
    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
}

// Tab in a multi-line box moves on, so that the keyboard reaches the buttons after it;
// Ctrl+Tab still types a tab.
void EditorWindowsTest::tabLeavesTheTextBoxes_data() {
    QTest::addColumn<bool>("profiles");
    QTest::addColumn<QString>("box");
    QTest::newRow("profile notes") << true << "txtNotes";
    QTest::newRow("attribute description") << false << "txtAttributeDescription";
}

void EditorWindowsTest::tabLeavesTheTextBoxes() {
    QFETCH(bool, profiles);
    QFETCH(QString, box);
    Pool({Person("", "Al")});
    ScriptedDialogs dialogs;
    std::unique_ptr<QWidget> w;
    // Either window is held as a QWidget; the attribute editor opens on whatever
    // CurrentAttributeNumber holds.
    if (profiles)
        w = ProfileWindow();
    else
        w = std::make_unique<ui::AttributeEditorWindow>(p_->Pool, p_->Editors, nullptr);
    w->show();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    auto* text = Child<QPlainTextEdit>(w.get(), box);
    text->setFocus(Qt::TabFocusReason);
    QVERIFY(text->hasFocus());
    const QString before = text->toPlainText();
    // A plain Tab moves the focus to another control in the same window and types nothing.
    QTest::keyClick(text, Qt::Key_Tab);
    QVERIFY(!text->hasFocus());
    QVERIFY(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(text->toPlainText(), before);
    text->setFocus(Qt::TabFocusReason);
    // Ctrl+Tab keeps the focus in the box and types the tab.
    QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(text->hasFocus());
    QVERIFY(text->toPlainText().contains(QLatin1Char('\t')));
    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
}

QTEST_MAIN(EditorWindowsTest)
#include "EditorWindowsTest.moc"
