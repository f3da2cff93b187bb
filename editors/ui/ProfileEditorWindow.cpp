/*
 * A modal dialog that shows a ProfileEditor's form and forwards every user action to it. The
 * editor holds the data: handlers call its Edit, Pick and command methods, and it calls back
 * through the form listener to render(), which copies the form into the controls without
 * triggering the connected handlers. The constructor builds and sizes the controls, sets the
 * listener, runs Create, renders, and only then connects signals. eventFilter watches the
 * attribute name labels and the position box, and every way of closing goes through reject(),
 * which asks the editor's Close first.
 */
#include "editors/ui/ProfileEditorWindow.h"

#include "editors/ProfileEditor.h"
#include "editors/ui/AttributeEditorWindow.h"
#include "editors/ui/EditorWidgets.h"
#include "ui/Cp1252Validator.h"
#include "ui/Tell.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace qc::ui {
namespace {

// Character limits: kNameWidth is the maxLength of the first-name, last-name and position boxes,
// and kNotesWidth is handed to FittedText to cut the notes.
constexpr int kNameWidth = 12;
constexpr int kNotesWidth = 1750;

const QString kAttributeFrameTip = QStringLiteral("Click any attribute name to edit it directly");

// Keypad Enter and main-keyboard Return are distinct keys, so both are checked.
bool OpensByKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// The release opens the editor, and only when it lands inside the label, so a press dragged off
// the label opens nothing.
bool OpensByClick(const QEvent* event, const QWidget* label) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint());
}

} // namespace

ProfileEditorWindow::ProfileEditorWindow(ProfileEditor& editor, QWidget* owner)
    : QDialog(owner, EditorWindowFlags), editor_(editor) {
    setObjectName(QStringLiteral("frmProfiles"));
    setModal(true);
    build();
    fitToFont();
    // The lambda captures this, which is why the destructor clears the listener.
    editor_.SetFormListener([this] { render(); });
    // Create's status is reported against the owner, because this dialog is not yet on screen
    // while its constructor runs.
    const Status created = Guarded([this] { return editor_.Create(); });
    render();
    // Connected after the first render, so filling the controls does not call the editor's edit
    // methods.
    connectControls();
    Tell(owner, created);
}

ProfileEditorWindow::~ProfileEditorWindow() {
    editor_.SetFormListener({});
}

void ProfileEditorWindow::build() {
    fraGeneral = new QGroupBox(this);
    fraGeneral->setObjectName(QStringLiteral("fraGeneral"));
    // Twip places give the layout before fitToFont widens and shifts it by pixel amounts.
    fraGeneral->setGeometry(TwipRect(120, 120, 2655, 7575));

    lblFirstName = MakeLabel(fraGeneral, QStringLiteral("lblFirstName"),
                             QStringLiteral("First Name:"), TwipRect(120, 240, 2415, 360));
    txtFirstName = new QLineEdit(fraGeneral);
    txtFirstName->setObjectName(QStringLiteral("txtFirstName"));
    txtFirstName->setMaxLength(kNameWidth);
    RefuseOutsideCp1252(txtFirstName);
    txtFirstName->setGeometry(TwipRect(120, 600, 2415, 375));

    lblLastName = MakeLabel(fraGeneral, QStringLiteral("lblLastName"), QStringLiteral("Last Name:"),
                            TwipRect(120, 1080, 2415, 360));
    txtLastName = new QLineEdit(fraGeneral);
    txtLastName->setObjectName(QStringLiteral("txtLastName"));
    txtLastName->setMaxLength(kNameWidth);
    RefuseOutsideCp1252(txtLastName);
    txtLastName->setGeometry(TwipRect(120, 1440, 2415, 375));

    lblPosition =
        MakeLabel(fraGeneral, QStringLiteral("lblPosition"),
                  QStringLiteral("Position (Select or add new):"), TwipRect(120, 1920, 2415, 360));
    cboPosition = new QComboBox(fraGeneral);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    cboPosition->setEditable(true);
    // Typing never adds to the list: the list is the pool's positions.
    cboPosition->setInsertPolicy(QComboBox::NoInsert);
    // Positions differing in letter case are different positions: neither the completion
    // nor the end of an edit may turn a typed "clerk" into the listed "Clerk".
    cboPosition->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // The limit goes on the combo's inner line edit, the widget that holds the typed text.
    cboPosition->lineEdit()->setMaxLength(kNameWidth);
    RefuseOutsideCp1252(cboPosition->lineEdit());
    // The box usually holds the placeholder: typing must replace it, not extend it.
    // Its line edit has the box as focus proxy, so the box sees the focus and the edit the
    // click.
    cboPosition->installEventFilter(this);
    cboPosition->lineEdit()->installEventFilter(this);
    cboPosition->setGeometry(TwipRect(120, 2280, 2415, 375));

    lblNotes = MakeLabel(fraGeneral, QStringLiteral("lblNotes"), QStringLiteral("Notes:"),
                         TwipRect(120, 2760, 2415, 360));
    txtNotes = new QPlainTextEdit(fraGeneral);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    RefuseOutsideCp1252(txtNotes);
    // The vertical bar is always shown, so the wrap width stays the same whether or not the notes
    // overflow; without a horizontal bar, long lines wrap.
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TabMovesFocus(txtNotes);
    txtNotes->setGeometry(TwipRect(120, 3120, 2415, 4335));

    fraOwnAttributes = new QGroupBox(QStringLiteral("Own Attributes (Click to edit)"), this);
    fraOwnAttributes->setObjectName(QStringLiteral("fraOwnAttributes"));
    fraOwnAttributes->setToolTip(kAttributeFrameTip);
    fraOwnAttributes->setGeometry(TwipRect(2880, 120, 4695, 7575));

    fraCompatibility = new QGroupBox(QStringLiteral("Compatibility (Click to edit)"), this);
    fraCompatibility->setObjectName(QStringLiteral("fraCompatibility"));
    fraCompatibility->setToolTip(kAttributeFrameTip);
    fraCompatibility->setGeometry(TwipRect(7680, 120, 4695, 7575));

    for (int i = 0; i < AttributeCount; ++i) {
        // Rows are 360 twips (24 px) apart: row 0 is at 240 twips (16 px) and row 3 at 1320 twips
        // (88 px).
        const int top = 240 + 360 * i;
        const QString row = QString::number(i);
        lblOwnAttributes[i] = MakeLabel(fraOwnAttributes, QStringLiteral("lblOwnAttributes_") + row,
                                        {}, TwipRect(120, top, 2415, 375));
        cboOwnAttributes[i] = LevelSelector(fraOwnAttributes, Scale::Importance,
                                            QStringLiteral("cboOwnAttributes_") + row);
        cboOwnAttributes[i]->setGeometry(TwipRect(2640, top, 1935, 315));
        lblCompatibility[i] = MakeLabel(fraCompatibility, QStringLiteral("lblCompatibility_") + row,
                                        {}, TwipRect(120, top, 2415, 375));
        cboCompatibility[i] = LevelSelector(fraCompatibility, Scale::Compatibility,
                                            QStringLiteral("cboCompatibility_") + row);
        cboCompatibility[i]->setGeometry(TwipRect(2640, top, 1935, 315));
        // The frames say "Click to edit": a name opens its attribute on a click, or on
        // Enter or Space once the keyboard has brought the focus to it.
        for (QLabel* label : {lblOwnAttributes[i], lblCompatibility[i]}) {
            // Labels take no focus by default; StrongFocus lets Tab and clicks reach them, and the
            // :focus style shows which name Enter or Space will open.
            label->setFocusPolicy(Qt::StrongFocus);
            label->setCursor(Qt::PointingHandCursor);
            label->setStyleSheet(QStringLiteral("QLabel:focus { background: palette(highlight); "
                                                "color: palette(highlighted-text); }"));
            // eventFilter finds a label's row by comparing pointers.
            label->installEventFilter(this);
        }
    }

    cmdDelete = MakeButton(this, QStringLiteral("cmdDelete"), QStringLiteral("Delete"),
                           TwipRect(120, 7800, 1095, 375));
    cmdPrevious = MakeButton(this, QStringLiteral("cmdPrevious"), QStringLiteral("< Previous "),
                             TwipRect(1440, 7800, 1095, 375));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("Save"),
                         TwipRect(2640, 7800, 1095, 375));
    cmdNext = MakeButton(this, QStringLiteral("cmdNext"), QStringLiteral("Next >"),
                         TwipRect(3840, 7800, 1095, 375));
    cmdNew = MakeButton(this, QStringLiteral("cmdNew"), QStringLiteral("New"),
                        TwipRect(5160, 7800, 1095, 375));
    // The default button takes Enter pressed in the dialog's line edits, so Enter there starts a
    // new profile rather than pressing OK.
    cmdNew->setDefault(true);
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"),
                       TwipRect(10080, 7800, 1095, 395));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"),
                           TwipRect(11280, 7800, 1095, 395));
}

void ProfileEditorWindow::fitToFont() {
    // The places above were chosen for narrower fonts than Linux desktops use by default.
    // Where a text of the default font would be clipped, its control grows just enough and
    // everything to its right moves along.
    const int general = Overflow(lblPosition, lblPosition->width());
    // Row 0 stands for its whole column, because every row's selector holds the same scale's
    // items.
    const int own = Overflow(cboOwnAttributes[0], cboOwnAttributes[0]->width());
    const int compat = Overflow(cboCompatibility[0], cboCompatibility[0]->width());
    const QList<QWidget*> generalControls = {fraGeneral,  lblFirstName, txtFirstName,
                                             lblLastName, txtLastName,  lblPosition,
                                             cboPosition, lblNotes,     txtNotes};
    for (QWidget* control : generalControls)
        Widen(control, general);
    // Each frame moves by the growth of the frames to its left. With general 20, own 30 and compat
    // 10 px, Own Attributes moves 20 and widens 30, Compatibility moves 50 and widens 10, and OK,
    // Cancel and the window move or grow by 60.
    Shift(fraOwnAttributes, general);
    Widen(fraOwnAttributes, own);
    Shift(fraCompatibility, general + own);
    Widen(fraCompatibility, compat);
    for (int i = 0; i < AttributeCount; ++i) {
        Widen(cboOwnAttributes[i], own);
        Widen(cboCompatibility[i], compat);
    }
    const int extra = general + own + compat;
    Shift(cmdOK, extra);
    Shift(cmdCancel, extra);
    // 12495 by 8295 twips is 833 by 553 px, before the extra width is added.
    setFixedSize(Px(12495) + extra, Px(8295));
}

void ProfileEditorWindow::connectControls() {
    // textEdited fires only for user typing, so render's setText is not sent back as an edit.
    connect(txtFirstName, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.EditFirstName(FromQ(text)); });
    connect(txtLastName, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.EditLastName(FromQ(text)); });
    // Text changes, not only keystrokes: a completion the box fills in is saved as shown.
    connect(cboPosition->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { editor_.EditPosition(FromQ(text)); });
    // activated fires only when the user picks an item, even the one already shown, so a repeated
    // pick is still sent to the editor.
    connect(cboPosition, &QComboBox::activated, this,
            [this](int index) { editor_.EditPosition(FromQ(cboPosition->itemText(index))); });
    // textChanged also fires for programmatic changes, which is why ShowText and FittedText block
    // signals on this box.
    connect(txtNotes, &QPlainTextEdit::textChanged, this, &ProfileEditorWindow::notesChanged);
    for (int i = 0; i < AttributeCount; ++i) {
        // Each lambda captures i by value and so keeps its own row. Like the position pick, only
        // user choices reach Pick, so ShowLevelText in render stays silent.
        connect(cboOwnAttributes[i], &QComboBox::activated, this, [this, i](int index) {
            editor_.PickOwnLevel(i, FromQ(cboOwnAttributes[i]->itemText(index)));
        });
        connect(cboCompatibility[i], &QComboBox::activated, this, [this, i](int index) {
            editor_.PickCompatLevel(i, FromQ(cboCompatibility[i]->itemText(index)));
        });
    }
    // Guarded wraps each editor command and Tell reports its status; New and OK act on Tell's
    // result, while here it is dropped.
    connect(cmdSave, &QPushButton::clicked, this,
            [this] { Tell(this, Guarded([&] { return editor_.Save(AskThrough(this)); })); });
    connect(cmdNew, &QPushButton::clicked, this, [this] {
        // A new profile is started by its name, so typing can begin at once.
        if (Tell(this, Guarded([&] { return editor_.New(AskThrough(this)); })))
            txtFirstName->setFocus(Qt::OtherFocusReason);
    });
    connect(cmdNext, &QPushButton::clicked, this,
            [this] { Tell(this, Guarded([&] { return editor_.Next(AskThrough(this)); })); });
    connect(cmdPrevious, &QPushButton::clicked, this,
            [this] { Tell(this, Guarded([&] { return editor_.Previous(AskThrough(this)); })); });
    connect(cmdDelete, &QPushButton::clicked, this,
            [this] { Tell(this, Guarded([&] { return editor_.Delete(AskThrough(this)); })); });
    // On success this calls the overridden reject(), so the editor's Close also runs before the
    // dialog closes.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (Tell(this, Guarded([&] { return editor_.SaveProfile(AskThrough(this)); })))
            reject();
    });
    // Cancel, Escape and the close box all end in reject().
    connect(cmdCancel, &QPushButton::clicked, this, &ProfileEditorWindow::reject);
}

void ProfileEditorWindow::notesChanged() {
    // FittedText rewrites the box with signals blocked, so this runs once per user change and
    // sends the editor the cut text.
    editor_.EditNotes(FittedText(txtNotes, kNotesWidth));
}

void ProfileEditorWindow::render() {
    // Runs after each form change through the listener. Each control is compared before it is set,
    // so repeated renders keep carets, selections and the combo's list.
    const ProfileForm& f = editor_.Form();
    setWindowTitle(ToQ(f.Caption));
    ShowText(txtFirstName, f.FirstName);
    ShowText(txtLastName, f.LastName);
    {
        // clear, addItems and setEditText would otherwise fire textChanged into EditPosition and
        // write the shown text back as an edit, so both the combo and its line edit are blocked.
        const QSignalBlocker blocker(cboPosition);
        const QSignalBlocker editBlocker(cboPosition->lineEdit());
        QStringList items;
        for (const std::string& item : f.PositionItems)
            items << ToQ(item);
        QStringList shown;
        for (int k = 0; k < cboPosition->count(); ++k)
            shown << cboPosition->itemText(k);
        // The list is rebuilt only when its items differ, because clear() also wipes the edit
        // text; the check below then sets that text again.
        if (shown != items) {
            cboPosition->clear();
            cboPosition->addItems(items);
        }
        if (cboPosition->currentText() != ToQ(f.PositionText)) {
            cboPosition->setEditText(ToQ(f.PositionText));
            // The placeholder is selected so that the next keystroke replaces it, as eventFilter
            // also does on focus.
            if (f.PositionText == NewPositionText)
                cboPosition->lineEdit()->selectAll();
        }
    }
    ShowText(txtNotes, f.Notes);
    for (int i = 0; i < AttributeCount; ++i) {
        // Both frames show the same captions and tips per row; only their selected levels differ.
        const QString caption = ToQ(f.LabelCaptions[i]);
        const QString tip = PlainToolTip(f.LabelTooltips[i]);
        lblOwnAttributes[i]->setText(caption);
        lblOwnAttributes[i]->setToolTip(tip);
        lblCompatibility[i]->setText(caption);
        lblCompatibility[i]->setToolTip(tip);
        ShowLevelText(cboOwnAttributes[i], f.OwnLevels[i]);
        ShowLevelText(cboCompatibility[i], f.CompatLevels[i]);
    }
    cmdPrevious->setEnabled(f.PreviousEnabled);
    cmdNext->setEnabled(f.NextEnabled);
}

void ProfileEditorWindow::reject() {
    // The dialog stays open when Tell's result for the editor's Close is false.
    if (!Tell(this, Guarded([&] { return editor_.Close(AskThrough(this)); })))
        return;
    QDialog::reject();
}

// Any focus arrival selects the whole text. When the focus came from a mouse press, that press
// would then reach the line edit and collapse the selection to a caret, so the next press is
// swallowed once.
bool ProfileEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cboPosition || watched == cboPosition->lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            cboPosition->lineEdit()->selectAll();
            keepPositionSelection_ =
                static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        } else if (event->type() == QEvent::MouseButtonPress && keepPositionSelection_) {
            keepPositionSelection_ = false;
            return true;
        }
    }
    for (int i = 0; i < AttributeCount; ++i) {
        // Only the name labels go on; returning true below stops the label's own handling of the
        // event.
        if (watched != lblOwnAttributes[i] && watched != lblCompatibility[i])
            continue;
        if (OpensByKey(event) || OpensByClick(event, static_cast<QWidget*>(watched))) {
            openAttributeEditor(i);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ProfileEditorWindow::openAttributeEditor(int row) {
    // The shared state numbers attributes from 1, so row 0 is attribute 1.
    editor_.State().CurrentAttributeNumber = row + 1;
    OpenAttributeEditor(editor_.Pool(), editor_.State(), this);
}

void OpenProfileEditor(ProfileEditor& editor, QWidget* owner) {
    // exec runs a local event loop until the dialog closes, so the window can live on the stack,
    // and its destructor clears the listener.
    ProfileEditorWindow window(editor, owner);
    window.exec();
}

bool PromptToSaveProfile(ProfileEditor& editor, QWidget* parent) {
    return Tell(parent, Guarded([&] { return editor.PromptToSaveProfile(AskThrough(parent)); }));
}

} // namespace qc::ui
