/*
 * Dialog that edits an ObjectiveForm loaded from the pool and the current objective. Every radio
 * click, number edit, list choice and timer tick is handed to a rule function on form_. render
 * then copies form_ back onto the widgets with their signals blocked, so the copy does not run the
 * rules again. Key presses in the five number boxes pass through eventFilter, which asks
 * NumberKeyTaken before the box sees them. OK checks and then accepts the form into primary_;
 * Cancel, Escape and the close button go through the save prompt in closeWithPrompt.
 */
#include "gui/setup/ObjectiveDialog.h"

#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Tell.h"
#include "gui/toolkit/Widgets.h"
#include "session/Flows.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qc::ui {
namespace {

constexpr int IndentStep = 20;     // pixels each level of the options sits under its parent
constexpr int NumberBoxWidth = 40; // three digits with room for the frame

// The character a key press types, as the number boxes judge it: Backspace, or one
// printable character (anything outside Latin-1 is no digit either). Keys that type
// nothing or a control character (Tab, Enter, Escape, the arrows, shortcuts) are not
// typing and go on to the box or the dialog.
std::optional<char> TypedChar(const QKeyEvent& key) {
    // Backspace carries no printable text, so it is mapped to '\b' and judged by the rules like a
    // character.
    if (key.key() == Qt::Key_Backspace)
        return '\b';
    const QString text = key.text();
    // Empty text (modifiers, arrows), several characters at once, and control characters such as
    // Tab or Enter all return nullopt, so eventFilter lets them through untouched.
    if (text.size() != 1 || !text.at(0).isPrint())
        return std::nullopt;
    const char16_t c = text.at(0).unicode();
    // Anything at 0x80 or above becomes '?', which is no digit; for example, a typed 'é' is judged
    // like any other non-digit.
    return c < 0x80 ? static_cast<char>(c) : '?';
}

QLineEdit* NumberBoxEdit(const QString& name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    // Three characters cap a box at 999.
    edit->setMaxLength(3);
    edit->setFixedWidth(NumberBoxWidth);
    // Typing is filtered key by key; the validator keeps a paste to digits as well.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    return edit;
}

QRadioButton* Option(const QString& name, const QString& caption) {
    auto* option = new QRadioButton(caption);
    option->setObjectName(name);
    return option;
}

// One row of the options: indented by `level`, the control, then its number box if any.
QHBoxLayout* Row(int level, QWidget* control, QWidget* box = nullptr) {
    auto* row = new QHBoxLayout;
    // Level 2, for example, indents 40 pixels.
    row->addSpacing(level * IndentStep);
    row->addWidget(control);
    if (box)
        row->addWidget(box);
    row->addStretch();
    return row;
}

void Group(QObject* owner, std::initializer_list<QRadioButton*> options) {
    // The group is owned by owner and only makes these options exclusive among themselves; no
    // pointer to it is kept.
    auto* group = new QButtonGroup(owner);
    for (QRadioButton* option : options)
        group->addButton(option);
}

void SetText(QLineEdit* edit, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    // Only when it differs: setText moves the caret to the end.
    if (edit->text() != shown)
        edit->setText(shown);
}

} // namespace

ObjectiveDialog::ObjectiveDialog(Primary& primary, QWidget* parent)
    : QDialog(parent), primary_(primary),
      form_(LoadObjectiveForm(primary.Pool, primary.Setup.Objective)) {
    setObjectName(QStringLiteral("frmObjective"));
    setWindowTitle(QStringLiteral("Objective"));
    setWindowFlags(ToolWindowFlags);
    setModal(true);
    // Order matters here. buildWidgets fills the position lists from form_, connectWidgets wires
    // the signals, and render then sets every widget from form_ with signals blocked.
    buildWidgets();
    connectWidgets();
    render();

    // Timer1 ticks every 100 ms for as long as the dialog is open; each tick lets
    // ApplyStructureTimer update form_ and then redraws, and done stops it.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &ObjectiveDialog::structureTimer);
    Timer1->start();
}

void ObjectiveDialog::buildWidgets() {
    optOnePerson = Option(QStringLiteral("optOnePerson"),
                          QStringLiteral("To determine the best employee possible"));
    optSingle = Option(QStringLiteral("optSingle"),
                       QStringLiteral("To determine the best team possible of:"));
    txtOneTeamOf = NumberBoxEdit(QStringLiteral("txtOneTeamOf"));
    optMultiple = Option(QStringLiteral("optMultiple"),
                         QStringLiteral("To determine the best teams possible"));
    optEveryone = Option(QStringLiteral("optEveryone"),
                         QStringLiteral("Place every employee included into a team"));
    optAmountTeamsDesired =
        Option(QStringLiteral("optAmountTeamsDesired"), QStringLiteral("Amount of teams desired:"));
    optPeoplePerTeam =
        Option(QStringLiteral("optPeoplePerTeam"), QStringLiteral("Employees per team:"));
    optSome =
        Option(QStringLiteral("optSome"),
               QStringLiteral(
                   "Place employees strategically to satisfy team amount and size requirements"));
    lblAmountTeamsDesired = new QLabel(QStringLiteral("Amount of teams desired:"));
    lblAmountTeamsDesired->setObjectName(QStringLiteral("lblAmountTeamsDesired"));
    lblPeoplePerTeam = new QLabel(QStringLiteral("Employees per team:"));
    lblPeoplePerTeam->setObjectName(QStringLiteral("lblPeoplePerTeam"));
    // Index 0 boxes sit under the every-employee options and index 1 boxes under the strategic
    // ones; boxOf maps each pointer to its NumberBox.
    for (int i = 0; i < 2; ++i) {
        txtAmountTeamsDesired[i] = NumberBoxEdit(QStringLiteral("txtAmountTeamsDesired_%1").arg(i));
        txtPeoplePerTeam[i] = NumberBoxEdit(QStringLiteral("txtPeoplePerTeam_%1").arg(i));
    }
    // Labels sit where an option's caption would, so both columns of captions line up.
    const int optionIndent = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                             style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    lblAmountTeamsDesired->setIndent(optionIndent);
    lblPeoplePerTeam->setIndent(optionIndent);
    // One width for the four captions followed by a number box puts the boxes in a column.
    const std::array<QWidget*, 4> boxCaptions{optAmountTeamsDesired, optPeoplePerTeam,
                                              lblAmountTeamsDesired, lblPeoplePerTeam};
    int captionWidth = 0;
    for (QWidget* caption : boxCaptions)
        captionWidth = std::max(captionWidth, caption->sizeHint().width());
    for (QWidget* caption : boxCaptions)
        caption->setMinimumWidth(captionWidth);

    // All seven options share fraChoose as their parent, so Qt alone would make them one exclusive
    // set. Three groups keep the top choice, the placement choice and the sizing choice exclusive
    // only among themselves.
    Group(this, {optOnePerson, optSingle, optMultiple});
    Group(this, {optEveryone, optSome});
    Group(this, {optAmountTeamsDesired, optPeoplePerTeam});

    auto* fraChoose = new QGroupBox;
    fraChoose->setObjectName(QStringLiteral("fraChoose"));
    auto* choose = new QVBoxLayout(fraChoose);
    choose->addLayout(Row(0, optOnePerson));
    choose->addLayout(Row(0, optSingle, txtOneTeamOf));
    choose->addLayout(Row(0, optMultiple));
    choose->addLayout(Row(1, optEveryone));
    choose->addLayout(Row(2, optAmountTeamsDesired, txtAmountTeamsDesired[0]));
    choose->addLayout(Row(2, optPeoplePerTeam, txtPeoplePerTeam[0]));
    choose->addLayout(Row(1, optSome));
    choose->addLayout(Row(2, lblAmountTeamsDesired, txtAmountTeamsDesired[1]));
    choose->addLayout(Row(2, lblPeoplePerTeam, txtPeoplePerTeam[1]));

    auto* fraStructure = new QGroupBox(QStringLiteral("Structure"));
    fraStructure->setObjectName(QStringLiteral("fraStructure"));
    auto* structure = new QVBoxLayout(fraStructure);
    structure->addWidget(
        new QLabel(QStringLiteral("Each team should contain (at least) these members:")));
    auto* lists = new QGridLayout;
    // List i goes to row i % rows, column i / rows; for example, with 12 lists, rows is 6 and list
    // 7 lands at row 1 of the second column.
    constexpr int rows = StructureListCount / 2;
    for (int i = 0; i < StructureListCount; ++i) {
        auto* list = new QComboBox;
        list->setObjectName(QStringLiteral("cboPosition_%1").arg(i));
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(12); // the longest position a pool can hold
        for (const std::string& choice : form_.positionChoices)
            list->addItem(QString::fromStdString(choice));
        cboPosition[i] = list;
        // Down the first column, then the second: the lists the timer enables come first.
        lists->addWidget(list, i % rows, i / rows);
    }
    structure->addLayout(lists);
    // Says why every list stays grey where the objective takes no structure, so that the
    // grey lists do not read as a fault; shown only then.
    lblNoStructure = new QLabel(QString::fromUtf8(NoStructureNote));
    lblNoStructure->setObjectName(QStringLiteral("lblNoStructure"));
    lblNoStructure->setVisible(false);
    structure->addWidget(lblNoStructure);

    auto* cmdOK = MakeButton(QStringLiteral("cmdOK"), QStringLiteral("OK"));
    cmdOK->setDefault(true);
    auto* cmdCancel = MakeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"));
    connect(cmdOK, &QPushButton::clicked, this, &ObjectiveDialog::okClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &ObjectiveDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraChoose);
    layout->addWidget(fraStructure);
    layout->addLayout(buttons);
    // A fixed-size constraint makes the dialog follow its layout's size hint, so showing
    // lblNoStructure enlarges the dialog instead of clipping the note.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ObjectiveDialog::connectWidgets() {
    // Each rule runs only on toggled(true). The option being unchecked by the same click also
    // toggles, and reacting to that would run its rule as well.
    const auto onChosen = [this](QRadioButton* option, void (*rule)(ObjectiveForm&)) {
        connect(option, &QRadioButton::toggled, this, [this, rule](bool checked) {
            if (checked)
                chosen(rule);
        });
    };
    onChosen(optOnePerson, &ChooseOnePerson);
    onChosen(optSingle, &ChooseSingle);
    onChosen(optMultiple, &ChooseMultiple);
    onChosen(optEveryone, &ChooseEveryone);
    onChosen(optSome, &ChooseSome);
    onChosen(optAmountTeamsDesired, &ChooseAmountTeams);
    onChosen(optPeoplePerTeam, &ChoosePeoplePerTeam);

    for (QLineEdit* edit : {txtOneTeamOf, txtAmountTeamsDesired[0], txtAmountTeamsDesired[1],
                            txtPeoplePerTeam[0], txtPeoplePerTeam[1]}) {
        // The filter judges typing before the box sees it. textEdited then carries what got in,
        // including a paste the validator allowed. It fires only for user edits, never for
        // render's setText.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, edit](const QString& text) {
            // boxOf always finds edit here, since it is one of the five boxes in this loop.
            SetNumberText(form_, *boxOf(edit), text.toStdString());
            render();
        });
    }
    for (int i = 0; i < StructureListCount; ++i)
        connect(cboPosition[i], &QComboBox::activated, this, [this, i](int index) {
            // The rule gets the item's text, not its index, and render finds it again by text.
            ChoosePosition(form_, i, cboPosition[i]->itemText(index).toStdString());
            render();
        });
}

std::optional<NumberBox> ObjectiveDialog::boxOf(const QObject* widget) const {
    if (widget == txtOneTeamOf)
        return NumberBox::OneTeamOf;
    if (widget == txtAmountTeamsDesired[0])
        return NumberBox::AmountTeams0;
    if (widget == txtAmountTeamsDesired[1])
        return NumberBox::AmountTeams1;
    if (widget == txtPeoplePerTeam[0])
        return NumberBox::PeoplePerTeam0;
    if (widget == txtPeoplePerTeam[1])
        return NumberBox::PeoplePerTeam1;
    return std::nullopt;
}

void ObjectiveDialog::render() {
    const ObjectiveControls& e = form_.enabled;
    // setChecked(true) on one button unchecks its group mates, so only a true flag is applied.
    // Their toggled(false) signals reach handlers that ignore false.
    const auto option = [](QRadioButton* button, bool checked, bool enabled) {
        const QSignalBlocker block(button);
        if (checked)
            button->setChecked(true);
        button->setEnabled(enabled);
    };
    option(optOnePerson, form_.optOnePerson, true);
    option(optSingle, form_.optSingle, true);
    option(optMultiple, form_.optMultiple, true);
    option(optEveryone, form_.optEveryone, e.optEveryone);
    option(optSome, form_.optSome, e.optSome);
    option(optAmountTeamsDesired, form_.optAmountTeamsDesired, e.optAmountTeamsDesired);
    option(optPeoplePerTeam, form_.optPeoplePerTeam, e.optPeoplePerTeam);
    lblAmountTeamsDesired->setEnabled(e.lblAmountTeamsDesired);
    lblPeoplePerTeam->setEnabled(e.lblPeoplePerTeam);

    const auto box = [](QLineEdit* edit, const std::string& text, bool enabled) {
        const QSignalBlocker block(edit);
        SetText(edit, text);
        edit->setEnabled(enabled);
    };
    box(txtOneTeamOf, form_.txtOneTeamOf, e.txtOneTeamOf);
    box(txtAmountTeamsDesired[0], form_.txtAmountTeamsDesired[0], e.txtAmountTeamsDesired0);
    box(txtAmountTeamsDesired[1], form_.txtAmountTeamsDesired[1], e.txtAmountTeamsDesired1);
    box(txtPeoplePerTeam[0], form_.txtPeoplePerTeam[0], e.txtPeoplePerTeam0);
    box(txtPeoplePerTeam[1], form_.txtPeoplePerTeam[1], e.txtPeoplePerTeam1);

    for (int i = 0; i < StructureListCount; ++i) {
        QComboBox* list = cboPosition[i];
        const QSignalBlocker block(list);
        const int index =
            list->findText(QString::fromStdString(form_.cboPosition[i]), Qt::MatchExactly);
        // A text not among the items falls back to the last item.
        list->setCurrentIndex(index >= 0 ? index : list->count() - 1);
        list->setEnabled(e.cboPosition[i]);
    }
    // isHidden, not isVisible: the note's own state, whether or not the dialog is shown yet.
    const bool noStructure = TakesNoStructure(ObjectiveOf(form_));
    // The note changes only when its state differs, so repeated renders on each timer tick leave
    // it alone.
    if (lblNoStructure->isHidden() == noStructure)
        lblNoStructure->setVisible(noStructure);
}

void ObjectiveDialog::chosen(void (*rule)(ObjectiveForm&)) {
    rule(form_);
    render();
}

bool ObjectiveDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses in the five number boxes are judged. A typed character the rules refuse is
    // swallowed by returning true; keys that type nothing go on to the box or the dialog.
    if (event->type() == QEvent::KeyPress && boxOf(watched)) {
        if (const std::optional<char> typed = TypedChar(*static_cast<QKeyEvent*>(event)))
            return !NumberKeyTaken(form_, *typed);
    }
    return QDialog::eventFilter(watched, event);
}

void ObjectiveDialog::structureTimer() {
    ApplyStructureTimer(form_);
    render();
}

bool ObjectiveDialog::acceptObjective() {
    // When the check's outcome through Tell is false, nothing is accepted and the dialog stays
    // open.
    if (!Tell(this, Guarded([&] { return CheckObjective(primary_.Setup, form_); })))
        return false;
    // Accepted; a pool that could not be read again is told, and the dialog still closes.
    Tell(this, Guarded([&] { return AcceptObjective(primary_, form_); }));
    return true;
}

void ObjectiveDialog::okClicked() {
    if (acceptObjective())
        done(Accepted);
}

bool ObjectiveDialog::closeWithPrompt() {
    // When TakeSavePrompt returns false or the user answers No, the dialog closes as Rejected and
    // primary_ is left untouched.
    if (!TakeSavePrompt(form_) ||
        !Dialogs::instance().ask(this, QString::fromUtf8(ObjectiveSavePrompt))) {
        done(Rejected);
        return true;
    }
    if (!acceptObjective()) {
        // The user chose to keep the edits: closing now would drop them after the refusal.
        KeepRefusedEdits(form_);
        return false;
    }
    done(Accepted);
    return true;
}

void ObjectiveDialog::reject() {
    // The result is not needed here: after a refused save the dialog simply stays open.
    closeWithPrompt();
}

void ObjectiveDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open after a refused save, the same as reject does.
    if (closeWithPrompt())
        event->accept();
    else
        event->ignore();
}

void ObjectiveDialog::done(int result) {
    // OK, reject, closeEvent and direct callers all end here, so the timer never ticks after the
    // dialog has closed.
    Timer1->stop();
    QDialog::done(result);
}

} // namespace qc::ui
