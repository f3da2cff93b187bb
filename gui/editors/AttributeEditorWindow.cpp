/*
 * A modal dialog for editing one attribute at a time, built over an editor object that holds the
 * form and does all the work. The constructor lays out the widgets, asks the editor to create its
 * form, shows that form, and only then connects the controls. From then on, each user edit is
 * passed to the editor as it happens. Each button runs one editor action, reports the outcome
 * through Tell, and shows the form again. Every way out, including OK once it has saved, ends in
 * reject, which asks about saving the shown attribute first.
 */
#include "gui/editors/AttributeEditorWindow.h"

#include "gui/editors/EditorWidgets.h"
#include "gui/toolkit/Cp1252Validator.h"
#include "gui/toolkit/Frame.h"
#include "gui/toolkit/Tell.h"
#include "gui/toolkit/Widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace qc::ui {
namespace {

// The name box holds at most this many characters.
constexpr int kNameWidth = 12;
// The limit that FittedText applies to the description before the editor receives it.
constexpr int kDescriptionWidth = 875;

} // namespace

AttributeEditorWindow::AttributeEditorWindow(PoolState& pool, EditorState& state, QWidget* owner)
    : QDialog(owner, ToolWindowFlags), editor_(pool, state) {
    setObjectName(QStringLiteral("frmAttributes"));
    setModal(true);
    build();
    // Create's outcome is reported over the owner, because this window is not shown yet. When it
    // fails, OpenAttributeEditor never runs the dialog.
    created_ = Tell(owner, Guarded([&] { return editor_.Create(); }));
    render();
    // Connected after the first render, so the form's first showing runs without these handlers.
    connectControls();
}

void AttributeEditorWindow::build() {
    // A setting's column is as wide as its widest caption or level needs, and at least
    // this wide.
    constexpr int settingWidth = 129;
    // Room for a few lines of a description; the box scrolls for the rest.
    constexpr int descriptionHeight = 97;
    // "Name:" sits just before its box, with a gap so that it never reads as part of what
    // is typed.
    constexpr int nameGap = 6;
    constexpr int settingRowGap = 11;

    lblAttributeName = MakeLabel(QStringLiteral("lblAttributeName"), QStringLiteral("Name:"));
    lblAttributeName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txtAttributeName = new QLineEdit;
    txtAttributeName->setObjectName(QStringLiteral("txtAttributeName"));
    txtAttributeName->setMaxLength(kNameWidth);
    RefuseOutsideCp1252(txtAttributeName);
    txtAttributeName->setFixedSize(NameBoxSize.width(),
                                   FitHeight(txtAttributeName, NameBoxSize.height()));
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(nameGap);
    nameRow->addWidget(lblAttributeName);
    nameRow->addWidget(txtAttributeName);
    nameRow->addStretch();

    // One entry per setting. Index s is both the AttributeSetting that connectControls casts it to
    // and the slot that render reads from f.Settings, so the rows must follow that order.
    struct Setting {
        const char* labelName;
        const char* caption;
        const char* selectorName;
        Scale scale;
    };
    // In two rows of three: each setting s shares its column with setting s + 3.
    const Setting rows[AttributeSettingCount] = {
        {"lblImportance", "Importance:", "cboAttributeGeneralImportance", Scale::Importance},
        {"lblOwnAttributesDefault", "Own Attributes Default:", "cboOwnAttributesDefault",
         Scale::Importance},
        {"lblCompatibilityDefault", "Compatibility Default:", "cboCompatibilityDefault",
         Scale::Compatibility},
        {"lblRelevanceBySelf", "Relevance by Self:", "cboRelevanceBySelf", Scale::Relevance},
        {"lblInterpersonalRelevance", "Interpersonal Relevance:", "cboInterpersonalRelevance",
         Scale::Relevance},
        {"lblOccurrence", "Occurrence:", "cboOccurrence", Scale::Occurrence},
    };
    constexpr int columns = 3;
    auto* settingGrid = new QGridLayout;
    settingGrid->setHorizontalSpacing(EditorSpacing);
    settingGrid->setVerticalSpacing(settingRowGap);
    for (int s = 0; s < AttributeSettingCount; ++s) {
        const Setting& row = rows[s];
        settingLabels_[s] =
            MakeLabel(QString::fromLatin1(row.labelName), QString::fromLatin1(row.caption));
        settings_[s] = LevelSelector(row.scale, QString::fromLatin1(row.selectorName));
        settings_[s]->setMinimumWidth(settingWidth);
        auto* cell = new QVBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(settingLabels_[s]);
        cell->addWidget(settings_[s]);
        // Row s / 3, column s % 3. For example, s = 4 goes to row 1, column 1, under s = 1.
        settingGrid->addLayout(cell, s / columns, s % columns);
    }

    lblAttributeDescription =
        MakeLabel(QStringLiteral("lblAttributeDescription"), QStringLiteral("Description:"));
    txtAttributeDescription = new QPlainTextEdit;
    txtAttributeDescription->setObjectName(QStringLiteral("txtAttributeDescription"));
    RefuseOutsideCp1252(txtAttributeDescription);
    // The vertical bar is always there, so the width the text wraps at never changes when a bar
    // would otherwise appear. Without a horizontal bar, long lines wrap.
    txtAttributeDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAttributeDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TabMovesFocus(txtAttributeDescription);
    // As wide as the settings above it, whatever width its text would like.
    txtAttributeDescription->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    txtAttributeDescription->setFixedHeight(descriptionHeight);

    auto* attribute = new QVBoxLayout;
    attribute->setSpacing(0);
    attribute->addLayout(nameRow);
    attribute->addSpacing(EditorSpacing);
    attribute->addLayout(settingGrid);
    attribute->addSpacing(settingRowGap);
    attribute->addWidget(lblAttributeDescription);
    attribute->addWidget(txtAttributeDescription);
    fraAttribute = new Frame(QStringLiteral("fraAttribute"), {}, attribute, EditorFrameMargins);

    cmdPrevious =
        MakeButton(QStringLiteral("cmdPrevious"), QStringLiteral("< Previous"), EditorButtonSize);
    cmdSave = MakeButton(QStringLiteral("cmdSave"), QStringLiteral("Save"), EditorButtonSize);
    cmdNext = MakeButton(QStringLiteral("cmdNext"), QStringLiteral("Next >"), EditorButtonSize);
    cmdOK = MakeButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), ClosingButtonSize);
    cmdCancel =
        MakeButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), ClosingButtonSize);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(EditorSpacing);
    // The stretch pushes OK and Cancel to the right, away from the three stepping buttons.
    for (QPushButton* button : {cmdPrevious, cmdSave, cmdNext})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    LayOutEditor(this, {fraAttribute}, buttons);
}

void AttributeEditorWindow::connectControls() {
    // textEdited fires only for typing, not for render's ShowText, so showing a name never reads
    // as an edit.
    connect(txtAttributeName, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.EditName(FromQ(text)); });
    // QPlainTextEdit has no textEdited. Its textChanged also fires for text that is set from code.
    connect(txtAttributeDescription, &QPlainTextEdit::textChanged, this,
            &AttributeEditorWindow::descriptionChanged);
    for (int s = 0; s < AttributeSettingCount; ++s) {
        // activated fires only for a user's pick. The editor receives the item's text rather than
        // its index.
        connect(settings_[s], &QComboBox::activated, this, [this, s](int index) {
            editor_.PickSetting(static_cast<AttributeSetting>(s),
                                FromQ(settings_[s]->itemText(index)));
        });
    }
    // After Save, Next and Previous, render runs whatever Tell reports, so the window always shows
    // the editor's current form, even after a failure.
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        Tell(this, Guarded([&] { return editor_.Save(); }));
        render();
    });
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        Tell(this, Guarded([&] { return editor_.Next(AskThrough(this)); }));
        render();
    });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] {
        Tell(this, Guarded([&] { return editor_.Previous(AskThrough(this)); }));
        render();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // OK writes the shown attribute even when nothing was changed.
        if (Tell(this, Guarded([&] { return editor_.Save(); })))
            reject();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &AttributeEditorWindow::reject);
}

void AttributeEditorWindow::descriptionChanged() {
    // Runs on every change to the description, typed or set, and passes the editor the fitted
    // text.
    editor_.EditDescription(FittedText(txtAttributeDescription, kDescriptionWidth));
}

// Every shown value comes from the editor's form. Nothing here is kept between calls.
void AttributeEditorWindow::render() {
    const AttributeForm& f = editor_.Form();
    setWindowTitle(ToQ(f.Caption));
    ShowText(txtAttributeName, f.Name);
    ShowText(txtAttributeDescription, f.Description);
    for (int s = 0; s < AttributeSettingCount; ++s)
        ShowLevelText(settings_[s], f.Settings[s]);
    cmdPrevious->setEnabled(f.PreviousEnabled);
    cmdNext->setEnabled(f.NextEnabled);
    // Exactly one of the two stepping buttons is the default, so Enter presses that one.
    cmdPrevious->setDefault(f.PreviousIsDefault);
    cmdNext->setDefault(!f.PreviousIsDefault);
}

void AttributeEditorWindow::reject() {
    // Esc, the close box, Cancel and OK all end here. The dialog stays open when Tell reports that
    // the prompt did not succeed.
    if (!Tell(this, Guarded([&] { return editor_.PromptToSaveAttribute(AskThrough(this)); })))
        return;
    QDialog::reject();
}

// Runs modally on the stack and returns once the window closes. When Create fails, the window is
// never shown.
void OpenAttributeEditor(PoolState& pool, EditorState& state, QWidget* owner) {
    AttributeEditorWindow window(pool, state, owner);
    if (window.created())
        window.exec();
}

} // namespace qc::ui
