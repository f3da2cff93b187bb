/*
 * Qt Test cases for the objective dialog, each run on a fresh Primary whose pool holds three
 * profiles. ScriptedDialogs answers the dialog's prompts and messages: each case lists the ones it
 * expects, with their answers, and done() must report all of them met. Widgets are found by object
 * name through Child and driven by clicks and typed keys, so the names the dialog sets are part of
 * what is tested. The cases cover which controls the options enable, the save prompt on Cancel and
 * close, refused saves, the structure timer, the no-structure note, OK's validation order and
 * reopening after an accept.
 */
#include "gui/setup/ObjectiveDialog.h"

#include "Child.h"
#include "ScriptedDialogs.h"
#include "session/Primary.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace qc::ui {

using test::Child;

class ObjectiveDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void optionsEnableWhatTheyUse_data();
    void optionsEnableWhatTheyUse();
    void cancelAsksWhenModified_data();
    void cancelAsksWhenModified();
    void aRefusedSaveInThePromptKeepsTheEdits_data();
    void aRefusedSaveInThePromptKeepsTheEdits();
    void timerEnablesTheFirstKLists();
    void theListsSayWhyTheyAreGrey();
    void okValidatesInOrder();
    void opensAsTheObjectiveWasAccepted();
    void screenshot();

private:
    // QAbstractButton::click emits toggled and clicked as a user's click would, so the dialog's
    // rules run.
    static void click(QDialog& dialog, const char* name) {
        Child<QAbstractButton>(&dialog, name)->click();
    }

    std::unique_ptr<Primary> p_;
};

namespace {

// Only last name and position are set. The three positions become the choices in each structure
// list, ahead of NONE.
ProfileRecord Holder(const char* last, const char* position) {
    ProfileRecord r;
    r.LastName.Store(last);
    r.Position.Store(position);
    SetProfileFlags(r);
    return r;
}

// Every control whose enabled state the option rules decide.
const char* const Dependent[] = {"txtOneTeamOf",
                                 "optEveryone",
                                 "optAmountTeamsDesired",
                                 "txtAmountTeamsDesired_0",
                                 "optPeoplePerTeam",
                                 "txtPeoplePerTeam_0",
                                 "optSome",
                                 "lblAmountTeamsDesired",
                                 "txtAmountTeamsDesired_1",
                                 "lblPeoplePerTeam",
                                 "txtPeoplePerTeam_1"};

const QString SavePrompt = QStringLiteral("The current objective may have been modified.\r\n\r\n"
                                          "Do you want to save any changes before proceeding?");

} // namespace

void ObjectiveDialogTest::init() {
    // A new Primary for each case, so an objective accepted in one case never carries into the
    // next.
    p_ = std::make_unique<Primary>();
    p_->Pool.ProfileTable = {Holder("Ames", "Clerk"), Holder("Berg", "Manager"),
                             Holder("Cole", "Accountant")};
}

void ObjectiveDialogTest::optionsEnableWhatTheyUse_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("enabled");
    // At start nothing dependent is enabled. The last row shows that choosing one person again
    // disables everything that multiple had enabled.
    QTest::newRow("at start") << QStringList{} << QStringList{};
    QTest::newRow("single") << QStringList{"optSingle"} << QStringList{"txtOneTeamOf"};
    QTest::newRow("multiple") << QStringList{"optMultiple"}
                              << QStringList{"optEveryone", "optAmountTeamsDesired",
                                             "txtAmountTeamsDesired_0", "optPeoplePerTeam",
                                             "optSome"};
    QTest::newRow("per team") << QStringList{"optMultiple", "optPeoplePerTeam"}
                              << QStringList{"optEveryone", "optAmountTeamsDesired",
                                             "optPeoplePerTeam", "txtPeoplePerTeam_0", "optSome"};
    QTest::newRow("strategic") << QStringList{"optMultiple", "optSome"}
                               << QStringList{"optEveryone",           "optSome",
                                              "lblAmountTeamsDesired", "txtAmountTeamsDesired_1",
                                              "lblPeoplePerTeam",      "txtPeoplePerTeam_1"};
    QTest::newRow("back to one person")
        << QStringList{"optMultiple", "optSome", "optOnePerson"} << QStringList{};
}

void ObjectiveDialogTest::optionsEnableWhatTheyUse() {
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, enabled);
    test::ScriptedDialogs dialogs;
    ObjectiveDialog dialog(*p_, nullptr);
    for (const QString& name : clicks)
        click(dialog, qPrintable(name));
    for (const char* name : Dependent)
        QVERIFY2(Child<QWidget>(&dialog, name)->isEnabled() ==
                     enabled.contains(QString::fromLatin1(name)),
                 name);
    // Any click marks the form modified; with no clicks it stays unmodified.
    QCOMPARE(dialog.form().modified, !clicks.isEmpty());
}

void ObjectiveDialogTest::cancelAsksWhenModified_data() {
    QTest::addColumn<QString>("typed"); // into txtOneTeamOf after choosing optSingle
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("close"); // the close button instead of Cancel
    QTest::addColumn<int>("teamSize");

    // Untouched makes no edit, so no prompt is expected and the team size stays 1. In letter only
    // the filter swallows the x, yet choosing optSingle already modified the form, so the prompt
    // still comes.
    QTest::newRow("untouched") << "" << false << false << "" << false << 1;
    QTest::newRow("yes saves") << "4" << true << true << "" << false << 4;
    QTest::newRow("no") << "4" << true << false << "" << false << 1;
    QTest::newRow("close, yes") << "5" << true << true << "" << true << 5;
    QTest::newRow("letter only") << "x" << true << false << "" << false << 1;
}

void ObjectiveDialogTest::cancelAsksWhenModified() {
    QFETCH(QString, typed);
    QFETCH(bool, edit);
    QFETCH(bool, yes);
    QFETCH(QString, message);
    QFETCH(bool, close);
    QFETCH(int, teamSize);

    // before is compared at the end to show that a close without saving leaves the objective as it
    // was.
    const Objective before = p_->Setup.Objective;
    test::ScriptedDialogs dialogs;
    // The prompt is expected only after an edit, since an untouched form closes without asking.
    if (edit)
        dialogs.expectAsk(SavePrompt, yes);
    if (!message.isEmpty())
        dialogs.expectInform(message);

    ObjectiveDialog dialog(*p_, nullptr);
    dialog.show();
    if (edit) {
        click(dialog, "optSingle");
        QTest::keyClicks(Child<QLineEdit>(&dialog, "txtOneTeamOf"), typed);
    }
    if (close)
        dialog.close();
    else
        click(dialog, "cmdCancel");

    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join("; ")));
    QVERIFY(!dialog.isVisible());
    // Only a Yes that saves changes TeamSize. For example, yes saves types 4 and expects 4, while
    // no keeps 1.
    QCOMPARE(p_->Teams.TeamSize, teamSize);
    // message is empty in every row here, so saved comes down to edit && yes.
    const bool saved = edit && yes && message.isEmpty();
    QCOMPARE(p_->Setup.Objective.Single, saved);
    if (!saved)
        QVERIFY(p_->Setup.Objective == before);
}

void ObjectiveDialogTest::aRefusedSaveInThePromptKeepsTheEdits_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("box"); // where the text is typed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("close"); // the close button instead of Cancel

    // Both an empty box and 0 are expected to draw this same refusal.
    const QString single =
        QStringLiteral("Please enter the amount of employees in this team desired.");
    QTest::newRow("cancel, empty team") << QStringList{"optSingle"} << "txtOneTeamOf"
                                        << "" << single << false;
    QTest::newRow("cancel, team of 0") << QStringList{"optSingle"} << "txtOneTeamOf"
                                       << "0" << single << false;
    QTest::newRow("close, team of 0") << QStringList{"optSingle"} << "txtOneTeamOf"
                                      << "0" << single << true;
    QTest::newRow("cancel, strategic without size")
        << QStringList{"optMultiple", "optSome"} << "txtAmountTeamsDesired_1"
        << "3"
        << "Please enter the amount of employees per team desired." << false;
}

void ObjectiveDialogTest::aRefusedSaveInThePromptKeepsTheEdits() {
    QFETCH(QStringList, clicks);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, close);

    const Objective before = p_->Setup.Objective;
    test::ScriptedDialogs dialogs;
    // Yes in the prompt runs the accept, which refuses with message, so the dialog must stay open.
    dialogs.expectAsk(SavePrompt, true).expectInform(message);
    ObjectiveDialog dialog(*p_, nullptr);
    dialog.show();
    for (const QString& name : clicks)
        click(dialog, qPrintable(name));
    auto* edit = Child<QLineEdit>(&dialog, box);
    QTest::keyClicks(edit, typed);
    if (close)
        dialog.close();
    else
        click(dialog, "cmdCancel");

    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join("; ")));
    // done was never called, so result() still holds its starting Rejected; the typed text and the
    // modified flag survive too.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(edit->text(), typed);
    QVERIFY(dialog.form().modified);
    QVERIFY(p_->Setup.Objective == before);

    // Still unsaved, so leaving again asks again; No drops the edits and closes.
    dialogs.expectAsk(SavePrompt, false);
    click(dialog, "cmdCancel");
    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join("; ")));
    QVERIFY(!dialog.isVisible());
    QVERIFY(p_->Setup.Objective == before);
}

void ObjectiveDialogTest::timerEnablesTheFirstKLists() {
    test::ScriptedDialogs dialogs;
    ObjectiveDialog dialog(*p_, nullptr);
    dialog.show();
    click(dialog, "optSingle");
    auto* size = Child<QLineEdit>(&dialog, "txtOneTeamOf");
    const auto enabledLists = [&] {
        int k = 0;
        // k counts the enabled lists from the front. Any enabled list after the first grey one
        // returns -1, so the check also proves the enabled lists form a prefix.
        while (k < StructureListCount &&
               Child<QComboBox>(&dialog, qPrintable(QStringLiteral("cboPosition_%1").arg(k)))
                   ->isEnabled())
            ++k;
        for (int i = k; i < StructureListCount; ++i)
            if (Child<QComboBox>(&dialog, qPrintable(QStringLiteral("cboPosition_%1").arg(i)))
                    ->isEnabled())
                return -1;
        return k;
    };

    // Timer1 does the enabling, so each check waits for its next ticks.
    QTest::keyClicks(size, "2");
    // QTRY_COMPARE polls, which gives Timer1's ticks time to apply the new size.
    QTRY_COMPARE(enabledLists(), 2);
    QTest::keyClicks(size, "0");
    // The box now reads 20, and the case expects 12 lists enabled.
    QTRY_COMPARE(enabledLists(), 12);
    QTest::keyClick(size, Qt::Key_Backspace);
    QTest::keyClick(size, Qt::Key_Backspace);
    // Two Backspaces empty the box, and then every list must be grey.
    QTRY_COMPARE(enabledLists(), 0);

    // The typed size modified the form, so Cancel asks; No closes without saving.
    dialogs.expectAsk(SavePrompt, false);
    click(dialog, "cmdCancel");
}

// Every employee placed by amount of teams takes no structure: a note says so, shown
// whole, and only while that objective is chosen.
void ObjectiveDialogTest::theListsSayWhyTheyAreGrey() {
    test::ScriptedDialogs dialogs;
    ObjectiveDialog dialog(*p_, nullptr);
    dialog.show();
    // Waiting for exposure makes isVisible and the geometry checks meaningful.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* note = Child<QLabel>(&dialog, "lblNoStructure");
    QCOMPARE(note->text(), QString::fromUtf8(NoStructureNote));
    const struct {
        const char* click;
        bool shown;
    } steps[] = {{"optMultiple", true},           {"optPeoplePerTeam", false},
                 {"optAmountTeamsDesired", true}, {"optSome", false},
                 {"optEveryone", true},           {"optSingle", false},
                 {"optMultiple", true},           {"optOnePerson", false}};
    QVERIFY(!note->isVisible());
    for (const auto& step : steps) {
        click(dialog, step.click);
        QTRY_COMPARE(note->isVisible(), step.shown);
        if (step.shown) {
            // The dialog grows to hold it: nothing of it clipped.
            QTRY_VERIFY2(note->width() >= note->sizeHint().width() &&
                             note->height() >= note->sizeHint().height(),
                         step.click);
            // The note's rectangle, moved into dialog coordinates through its parent, must lie
            // inside the dialog so no part of it is cut off.
            QVERIFY(dialog.rect().contains(
                note->geometry().translated(note->parentWidget()->mapTo(&dialog, QPoint(0, 0)))));
        }
    }
    dialogs.expectAsk(SavePrompt, false);
    click(dialog, "cmdCancel");
}

void ObjectiveDialogTest::okValidatesInOrder() {
    test::ScriptedDialogs dialogs;
    // Two refusals in this order: the amount of teams is checked before the size per team.
    dialogs.expectInform(QStringLiteral("Please enter the amount of teams desired."))
        .expectInform(QStringLiteral("Please enter the amount of employees per team desired."));
    ObjectiveDialog dialog(*p_, nullptr);
    dialog.show();
    click(dialog, "optMultiple");
    click(dialog, "optSome");
    click(dialog, "cmdOK");
    QVERIFY(dialog.isVisible());
    QTest::keyClicks(Child<QLineEdit>(&dialog, "txtAmountTeamsDesired_1"), "2");
    click(dialog, "cmdOK");
    QVERIFY(dialog.isVisible());
    QTest::keyClicks(Child<QLineEdit>(&dialog, "txtPeoplePerTeam_1"), "3");
    click(dialog, "cmdOK");

    QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join("; ")));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(p_->Teams.TeamCount, 2);
    QCOMPARE(p_->Teams.TeamSize, 3);
    // The objective text is built from both numbers: 2 teams of 3.
    QCOMPARE(p_->Setup.Controls.ObjectiveText,
             std::string("To determine the best 2 teams of 3 possible, based on my custom "
                         "requirements"));
}

void ObjectiveDialogTest::opensAsTheObjectiveWasAccepted() {
    test::ScriptedDialogs dialogs;
    {
        ObjectiveDialog dialog(*p_, nullptr);
        dialog.show();
        click(dialog, "optMultiple");
        click(dialog, "optPeoplePerTeam");
        QTest::keyClicks(Child<QLineEdit>(&dialog, "txtPeoplePerTeam_0"), "3");
        auto* list = Child<QComboBox>(&dialog, "cboPosition_1");
        QCOMPARE(list->count(), 4); // the three positions, then "NONE"
        QCOMPARE(list->currentText(), QStringLiteral("NONE"));
        // setCurrentIndex alone does not emit activated, which is the signal the dialog listens
        // to, so the test emits it by hand.
        list->setCurrentIndex(1);
        emit list->activated(1);
        click(dialog, "cmdOK");
    }
    // Only Manager reaches Structure; the lists left at NONE add nothing.
    QCOMPARE(p_->Setup.Objective.Structure, std::vector<std::string>{"Manager"});

    // These checks run without showing the dialog or waiting for Timer1, so the loaded form itself
    // already enables three lists for a size of 3.
    ObjectiveDialog again(*p_, nullptr);
    QVERIFY(Child<QRadioButton>(&again, "optPeoplePerTeam")->isChecked());
    QCOMPARE(Child<QLineEdit>(&again, "txtPeoplePerTeam_0")->text(), QStringLiteral("3"));
    QVERIFY(Child<QLineEdit>(&again, "txtPeoplePerTeam_0")->isEnabled());
    QVERIFY(!Child<QLineEdit>(&again, "txtAmountTeamsDesired_0")->isEnabled());
    QVERIFY(Child<QComboBox>(&again, "cboPosition_2")->isEnabled());
    QVERIFY(!Child<QComboBox>(&again, "cboPosition_3")->isEnabled());
    QVERIFY(!again.form().modified);
    // Closing through done directly asks no save prompt.
    again.done(QDialog::Rejected);
}

// Saves what the dialog looks like, for a look by eye when its layout changes.
void ObjectiveDialogTest::screenshot() {
    test::ScriptedDialogs dialogs;
    QWidget owner;
    owner.setGeometry(20, 10, 760, 580); // within the offscreen screen of 800 x 600
    owner.show();
    ObjectiveDialog dialog(*p_, &owner);
    click(dialog, "optMultiple");
    click(dialog, "optSome");
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The dialog must come up centred on its owner, within 4 pixels.
    QVERIFY((dialog.frameGeometry().center() - owner.frameGeometry().center()).manhattanLength() <
            4);
    QVERIFY(!dialog.grab().isNull());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Objective"));
    QVERIFY(Child<QPushButton>(&dialog, "cmdOK")->isDefault());
    dialog.done(QDialog::Rejected);
}

} // namespace qc::ui

// QTEST_MAIN creates the application object and runs each private slot as a case, with init before
// each one.
QTEST_MAIN(qc::ui::ObjectiveDialogTest)
#include "ObjectiveDialogTest.moc"
