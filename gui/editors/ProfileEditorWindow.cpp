/*
 * Builds the profile editor's window and keeps it a view of the ProfileEditor core. Every edit,
 * pick and button press is forwarded to the editor, and the editor's form listener calls render,
 * which rewrites the window from editor_.Form(). Commands that may ask questions run through
 * Guarded with AskThrough(this) and report through tellOutcome, whose result decides follow-ups
 * such as focusing the first name or closing. Attribute names are focusable labels whose events
 * eventFilter catches; it also catches the position box's events. A click or key on a name opens
 * the attribute editor modal for that row.
 */
#include "gui/editors/ProfileEditorWindow.h"

#include "editors/ProfileEditor.h"
#include "gui/editors/AttributeEditorWindow.h"
#include "gui/editors/EditorWidgets.h"
#include "gui/toolkit/Cp1252Validator.h"
#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Frame.h"
#include "gui/toolkit/Tell.h"
#include "gui/toolkit/Widgets.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qc::ui {
namespace {

// The longest text the first name, last name and position boxes accept.
constexpr int kNameWidth = 12;
// The stored width of the notes, passed to FittedText on every change.
constexpr int kNotesWidth = 1750;

const QString kAttributeFrameTip = QStringLiteral("Click any attribute name to edit it directly");

// True only for a key press of Return, keypad Enter or Space. Any other event type returns before
// the cast, so the static_cast only ever sees key events.
bool OpensByKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

// A left-button release counts only inside the label's rectangle, so pressing on a name and
// dragging off it before letting go opens nothing.
bool OpensByClick(const QEvent* event, const QWidget* label) {
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint());
}

} // namespace

ProfileEditorWindow::ProfileEditorWindow(ProfileEditor& editor, QWidget* owner)
    : QDialog(owner, ToolWindowFlags), editor_(editor) {
    setObjectName(QStringLiteral("frmProfiles"));
    setModal(true);
    build();
    editor_.SetFormListener([this] { render(); });
    // The creation step's outcome is kept and told over the owner only after the form is rendered,
    // so a failure message appears over a filled window.
    const Status created = Guarded([this] { return editor_.Create(); });
    render();
    // Connected after the first render, so filling the boxes is not taken for user edits.
    connectControls();
    Tell(owner, created);
}

// Cleared because the listener captures this, and the editor outlives the window.
ProfileEditorWindow::~ProfileEditorWindow() {
    editor_.SetFormListener({});
}

void ProfileEditorWindow::build() {
    // The notes reach down to where the twenty rows of attributes beside them end.
    constexpr int notesHeight = 289;
    constexpr int selectorWidth = 129;
    // Delete and New stand a little apart from the buttons that step through the profiles
    // and save them, so that neither is pressed for its neighbour.
    constexpr int buttonGroupGap = 8;

    auto* general = new QVBoxLayout;
    general->setSpacing(0);
    // A caption above each box; the boxes are as wide as the widest caption needs, and no
    // narrower than a name's box, whatever their own text would like.
    const auto addBox = [general](QLabel* caption, QWidget* box, int height) {
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        box->setMinimumWidth(NameBoxSize.width());
        box->setFixedHeight(FitHeight(box, height));
        // The first caption gets no spacing above it; each later caption is parted from the box
        // before it by EditorSpacing.
        if (general->count() > 0)
            general->addSpacing(EditorSpacing);
        general->addWidget(caption);
        general->addWidget(box);
    };

    lblFirstName = MakeLabel(QStringLiteral("lblFirstName"), QStringLiteral("First Name:"));
    txtFirstName = new QLineEdit;
    txtFirstName->setObjectName(QStringLiteral("txtFirstName"));
    txtFirstName->setMaxLength(kNameWidth);
    RefuseOutsideCp1252(txtFirstName);
    addBox(lblFirstName, txtFirstName, NameBoxSize.height());

    lblLastName = MakeLabel(QStringLiteral("lblLastName"), QStringLiteral("Last Name:"));
    txtLastName = new QLineEdit;
    txtLastName->setObjectName(QStringLiteral("txtLastName"));
    txtLastName->setMaxLength(kNameWidth);
    RefuseOutsideCp1252(txtLastName);
    addBox(lblLastName, txtLastName, NameBoxSize.height());

    lblPosition =
        MakeLabel(QStringLiteral("lblPosition"), QStringLiteral("Position (Select or add new):"));
    cboPosition = new QComboBox;
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    cboPosition->setEditable(true);
    // Typing never adds to the list: the list is the pool's positions.
    cboPosition->setInsertPolicy(QComboBox::NoInsert);
    // Positions differing in letter case are different positions: neither the completion
    // nor the end of an edit may turn a typed "clerk" into the listed "Clerk".
    cboPosition->completer()->setCaseSensitivity(Qt::CaseSensitive);
    // The length limit sits on the line edit, which is what receives the typing and the pastes.
    cboPosition->lineEdit()->setMaxLength(kNameWidth);
    RefuseOutsideCp1252(cboPosition->lineEdit());
    // The box usually holds the placeholder: typing must replace it, not extend it.
    // Its line edit has the box as focus proxy, so the box sees the focus and the edit the
    // click.
    cboPosition->installEventFilter(this);
    cboPosition->lineEdit()->installEventFilter(this);
    addBox(lblPosition, cboPosition, NameBoxSize.height());

    lblNotes = MakeLabel(QStringLiteral("lblNotes"), QStringLiteral("Notes:"));
    txtNotes = new QPlainTextEdit;
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    RefuseOutsideCp1252(txtNotes);
    // The vertical bar always shows, so the text area keeps its width when the text grows past its
    // height. Lines wrap rather than scroll sideways.
    txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNotes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TabMovesFocus(txtNotes);
    addBox(lblNotes, txtNotes, notesHeight);

    fraGeneral = new Frame(QStringLiteral("fraGeneral"), {}, general, EditorFrameMargins);

    // One row an attribute: its name, as wide as a name's box whatever the name, then its
    // level, as wide as the widest level needs.
    auto* own = new QGridLayout;
    auto* compatibility = new QGridLayout;
    for (QGridLayout* grid : {own, compatibility}) {
        grid->setHorizontalSpacing(EditorSpacing);
        grid->setVerticalSpacing(0);
        grid->setColumnMinimumWidth(0, NameBoxSize.width());
        grid->setColumnMinimumWidth(1, selectorWidth);
    }
    // Row i of both grids is attribute i, counted from 0. Its labels and selectors carry i at the
    // end of their object names, which the tests look them up by.
    for (int i = 0; i < AttributeCount; ++i) {
        const QString row = QString::number(i);
        // Captions start empty; render fills them from the form.
        lblOwnAttributes[i] = MakeLabel(QStringLiteral("lblOwnAttributes_") + row, {});
        cboOwnAttributes[i] =
            LevelSelector(Scale::Importance, QStringLiteral("cboOwnAttributes_") + row);
        lblCompatibility[i] = MakeLabel(QStringLiteral("lblCompatibility_") + row, {});
        cboCompatibility[i] =
            LevelSelector(Scale::Compatibility, QStringLiteral("cboCompatibility_") + row);
        own->addWidget(lblOwnAttributes[i], i, 0);
        // AlignTop keeps a selector, fixed at 21 pixels, at the top of a row that the 24-pixel
        // caption line makes taller.
        own->addWidget(cboOwnAttributes[i], i, 1, Qt::AlignTop);
        compatibility->addWidget(lblCompatibility[i], i, 0);
        compatibility->addWidget(cboCompatibility[i], i, 1, Qt::AlignTop);
        // The frames say "Click to edit": a name opens its attribute on a click, or on
        // Enter or Space once the keyboard has brought the focus to it.
        for (QLabel* label : {lblOwnAttributes[i], lblCompatibility[i]}) {
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            // StrongFocus lets Tab and a click bring the focus to a label, which a QLabel
            // otherwise never takes. The style sheet marks the focused name, so Enter and Space
            // have a visible target.
            label->setFocusPolicy(Qt::StrongFocus);
            label->setCursor(Qt::PointingHandCursor);
            label->setStyleSheet(QStringLiteral("QLabel:focus { background: palette(highlight); "
                                                "color: palette(highlighted-text); }"));
            // The window filters its own labels' events, and eventFilter maps each label back to
            // its row.
            label->installEventFilter(this);
        }
    }
    // The rows keep to the top when the frame is taller than they need.
    const auto attributeFrame = [](const char* name, const char* title, QGridLayout* grid) {
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        column->addLayout(grid);
        column->addStretch();
        auto* frame = new Frame(QString::fromLatin1(name), QString::fromLatin1(title), column,
                                EditorFrameMargins);
        frame->setToolTip(kAttributeFrameTip);
        return frame;
    };
    fraOwnAttributes = attributeFrame("fraOwnAttributes", "Own Attributes (Click to edit)", own);
    fraCompatibility =
        attributeFrame("fraCompatibility", "Compatibility (Click to edit)", compatibility);

    cmdDelete = MakeButton(QStringLiteral("cmdDelete"), QStringLiteral("Delete"), EditorButtonSize);
    cmdPrevious =
        MakeButton(QStringLiteral("cmdPrevious"), QStringLiteral("< Previous "), EditorButtonSize);
    cmdSave = MakeButton(QStringLiteral("cmdSave"), QStringLiteral("Save"), EditorButtonSize);
    cmdNext = MakeButton(QStringLiteral("cmdNext"), QStringLiteral("Next >"), EditorButtonSize);
    cmdNew = MakeButton(QStringLiteral("cmdNew"), QStringLiteral("New"), EditorButtonSize);
    // As the default button, New is pressed by Return typed in a box that does not use that key
    // itself.
    cmdNew->setDefault(true);
    cmdOK = MakeButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), ClosingButtonSize);
    cmdCancel =
        MakeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), ClosingButtonSize);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(EditorSpacing);
    buttons->addWidget(cmdDelete);
    buttons->addSpacing(buttonGroupGap);
    buttons->addWidget(cmdPrevious);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdNext);
    buttons->addSpacing(buttonGroupGap);
    buttons->addWidget(cmdNew);
    // The stretch pushes OK and Cancel to the right end of the row.
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    LayOutEditor(this, {fraGeneral, fraOwnAttributes, fraCompatibility}, buttons);
}

void ProfileEditorWindow::connectControls() {
    // textEdited fires on user edits only, so a setText done by render never sends a name back to
    // the editor.
    connect(txtFirstName, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.EditFirstName(FromQ(text)); });
    connect(txtLastName, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.EditLastName(FromQ(text)); });
    // Text changes, not only keystrokes: a completion the box fills in is saved as shown.
    connect(cboPosition->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { editor_.EditPosition(FromQ(text)); });
    // activated fires only when the user picks an item, not on setCurrentIndex, so render's own
    // changes do not come back here.
    connect(cboPosition, &QComboBox::activated, this,
            [this](int index) { editor_.EditPosition(FromQ(cboPosition->itemText(index))); });
    // textChanged also fires for setPlainText, which is why ShowText and FittedText block the
    // box's signals whenever they set it.
    connect(txtNotes, &QPlainTextEdit::textChanged, this, &ProfileEditorWindow::notesChanged);
    for (int i = 0; i < AttributeCount; ++i) {
        // Capturing i ties each selector to its own row. The text of the picked item, not its
        // index, goes to the editor.
        connect(cboOwnAttributes[i], &QComboBox::activated, this, [this, i](int index) {
            editor_.PickOwnLevel(i, FromQ(cboOwnAttributes[i]->itemText(index)));
        });
        connect(cboCompatibility[i], &QComboBox::activated, this, [this, i](int index) {
            editor_.PickCompatLevel(i, FromQ(cboCompatibility[i]->itemText(index)));
        });
    }
    connect(cmdSave, &QPushButton::clicked, this,
            [this] { tellOutcome(Guarded([&] { return editor_.Save(AskThrough(this)); })); });
    connect(cmdNew, &QPushButton::clicked, this, [this] {
        // A new profile is started by its name, so typing can begin at once.
        if (tellOutcome(Guarded([&] { return editor_.New(AskThrough(this)); })))
            txtFirstName->setFocus(Qt::OtherFocusReason);
    });
    connect(cmdNext, &QPushButton::clicked, this,
            [this] { tellOutcome(Guarded([&] { return editor_.Next(AskThrough(this)); })); });
    connect(cmdPrevious, &QPushButton::clicked, this,
            [this] { tellOutcome(Guarded([&] { return editor_.Previous(AskThrough(this)); })); });
    connect(cmdDelete, &QPushButton::clicked, this,
            [this] { tellOutcome(Guarded([&] { return editor_.Delete(AskThrough(this)); })); });
    // OK saves through SaveProfile and closes only when that succeeds. Closing then goes through
    // reject, so the editor's close step runs as well.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (tellOutcome(Guarded([&] { return editor_.SaveProfile(AskThrough(this)); })))
            reject();
    });
    // Cancel takes the same path as Escape and the close box.
    connect(cmdCancel, &QPushButton::clicked, this, &ProfileEditorWindow::reject);
}

bool ProfileEditorWindow::tellOutcome(const Status& status) {
    // The notice is asked for after every command, whether it succeeded or not, and is shown only
    // when it is not empty.
    const bool done = Tell(this, status);
    if (const std::string notice = editor_.TakeNotice(); !notice.empty())
        Dialogs::instance().inform(this, ToQ(notice));
    return done;
}

void ProfileEditorWindow::notesChanged() {
    // The fitted text, not the raw box text, goes to the editor. When it was cut, the box was set
    // back under a blocker, so this handler does not run a second time.
    editor_.EditNotes(FittedText(txtNotes, kNotesWidth));
}

void ProfileEditorWindow::render() {
    // Each part of the form is written only where it differs from what the window shows, so a
    // render after a keystroke keeps the caret where it is.
    const ProfileForm& f = editor_.Form();
    setWindowTitle(ToQ(f.Caption));
    ShowText(txtFirstName, f.FirstName);
    ShowText(txtLastName, f.LastName);
    {
        // Both the combo box and its line edit are blocked. Otherwise clearing the list, adding
        // items and setting the edit text would send textChanged into EditPosition as if the user
        // had typed.
        const QSignalBlocker blocker(cboPosition);
        const QSignalBlocker editBlocker(cboPosition->lineEdit());
        QStringList items;
        for (const std::string& item : f.PositionItems)
            items << ToQ(item);
        QStringList shown;
        for (int k = 0; k < cboPosition->count(); ++k)
            shown << cboPosition->itemText(k);
        // The list is rebuilt only when its items differ, so an unchanged list leaves the box and
        // its text alone.
        if (shown != items) {
            cboPosition->clear();
            cboPosition->addItems(items);
        }
        if (cboPosition->currentText() != ToQ(f.PositionText)) {
            cboPosition->setEditText(ToQ(f.PositionText));
            // The placeholder is shown selected, so the first key typed replaces it.
            if (f.PositionText == NewPositionText)
                cboPosition->lineEdit()->selectAll();
        }
    }
    ShowText(txtNotes, f.Notes);
    for (int i = 0; i < AttributeCount; ++i) {
        // Both frames show the same caption and tooltip for a row. PlainToolTip keeps a name that
        // looks like markup from being rendered.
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
    // The window stays open unless the close step succeeds; only a success reaches
    // QDialog::reject.
    if (!tellOutcome(Guarded([&] { return editor_.Close(AskThrough(this)); })))
        return;
    QDialog::reject();
}

bool ProfileEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Both objects are watched because the focus arrives at the combo box while the mouse press
    // goes to its line edit.
    if (watched == cboPosition || watched == cboPosition->lineEdit()) {
        if (event->type() == QEvent::FocusIn) {
            cboPosition->lineEdit()->selectAll();
            // A focus that came from a mouse click is followed by that click's press, which would
            // place the caret and undo the selection just made; the flag lets that one press be
            // swallowed. A focus arriving any other way clears the flag.
            keepPositionSelection_ =
                static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        } else if (event->type() == QEvent::MouseButtonPress && keepPositionSelection_) {
            keepPositionSelection_ = false;
            // The press is swallowed once only; later clicks place the caret as usual.
            return true;
        }
    }
    for (int i = 0; i < AttributeCount; ++i) {
        if (watched != lblOwnAttributes[i] && watched != lblCompatibility[i])
            continue;
        // The watched object is one of this row's labels, so the cast to QWidget holds.
        if (OpensByKey(event) || OpensByClick(event, static_cast<QWidget*>(watched))) {
            openAttributeEditor(i);
            return true;
        }
    }
    // Events not handled here go on to their target as usual.
    return QDialog::eventFilter(watched, event);
}

void ProfileEditorWindow::openAttributeEditor(int row) {
    // Rows count from 0 and attribute numbers from 1, so the labels in row 6 open attribute 7.
    editor_.State().CurrentAttributeNumber = row + 1;
    OpenAttributeEditor(editor_.Pool(), editor_.State(), this);
}

void OpenProfileEditor(ProfileEditor& editor, QWidget* owner) {
    // The window lives on the stack: exec runs it modal, and returning from this function destroys
    // it, which clears the editor's listener.
    ProfileEditorWindow window(editor, owner);
    window.exec();
}

bool PromptToSaveProfile(ProfileEditor& editor, QWidget* parent) {
    return Tell(parent, Guarded([&] { return editor.PromptToSaveProfile(AskThrough(parent)); }));
}

} // namespace qc::ui
