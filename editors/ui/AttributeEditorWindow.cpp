/*
 * Builds the attribute editor dialog at fixed positions, widens columns where the desktop font
 * would clip, and routes each user action to the attribute editor. It tells the editor's failures
 * through message boxes and redraws from its form. The editor's Create runs once the widgets
 * exist, and signals are connected only after the first render. Every close goes through reject,
 * which offers to save before the dialog closes.
 */
#include "editors/ui/AttributeEditorWindow.h"

#include "editors/ui/EditorWidgets.h"
#include "ui/Cp1252Validator.h"
#include "ui/Tell.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace qc::ui {
namespace {

// The name box refuses more than this many typed characters.
constexpr int kNameWidth = 12;
constexpr int kDescriptionWidth = 875;

} // namespace

AttributeEditorWindow::AttributeEditorWindow(PoolState& pool, EditorState& state, QWidget* owner)
    : QDialog(owner, EditorWindowFlags), editor_(pool, state) {
    setObjectName(QStringLiteral("frmAttributes"));
    setModal(true);
    build();
    fitToFont();
    // A failed Create is told to the owner and recorded, so OpenAttributeEditor does not run the
    // dialog.
    created_ = Tell(owner, Guarded([&] { return editor_.Create(); }));
    render();
    // Connected last, so the texts the first render puts into the controls do not reach the editor
    // as edits.
    connectControls();
}

void AttributeEditorWindow::build() {
    fraAttribute = new QGroupBox(this);
    fraAttribute->setObjectName(QStringLiteral("fraAttribute"));
    fraAttribute->setGeometry(TwipRect(120, 120, 6255, 4335));

    lblAttributeName = MakeLabel(fraAttribute, QStringLiteral("lblAttributeName"),
                                 QStringLiteral("Name:"), TwipRect(120, 240, 600, 375));
    lblAttributeName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txtAttributeName = new QLineEdit(fraAttribute);
    txtAttributeName->setObjectName(QStringLiteral("txtAttributeName"));
    txtAttributeName->setMaxLength(kNameWidth);
    RefuseOutsideCp1252(txtAttributeName);
    txtAttributeName->setGeometry(TwipRect(720, 240, 2415, 375));

    struct Setting {
        const char* labelName;
        const char* caption;
        const char* selectorName;
        Scale scale;
        int left;
        int top;
    };
    // Each selector sits 360 below its label's top, and rows s and s + 3 share a left edge, which
    // fitToFont relies on.
    const Setting rows[AttributeSettingCount] = {
        {"lblImportance", "Importance:", "cboAttributeGeneralImportance", Scale::Importance, 120,
         720},
        {"lblOwnAttributesDefault", "Own Attributes Default:", "cboOwnAttributesDefault",
         Scale::Importance, 2160, 720},
        {"lblCompatibilityDefault", "Compatibility Default:", "cboCompatibilityDefault",
         Scale::Compatibility, 4200, 720},
        {"lblRelevanceBySelf", "Relevance by Self:", "cboRelevanceBySelf", Scale::Relevance, 120,
         1560},
        {"lblInterpersonalRelevance", "Interpersonal Relevance:", "cboInterpersonalRelevance",
         Scale::Relevance, 2160, 1560},
        {"lblOccurrence", "Occurrence:", "cboOccurrence", Scale::Occurrence, 4200, 1560},
    };
    for (int s = 0; s < AttributeSettingCount; ++s) {
        const Setting& row = rows[s];
        settingLabels_[s] =
            MakeLabel(fraAttribute, QString::fromLatin1(row.labelName),
                      QString::fromLatin1(row.caption), TwipRect(row.left, row.top, 1935, 360));
        settings_[s] =
            LevelSelector(fraAttribute, row.scale, QString::fromLatin1(row.selectorName));
        settings_[s]->setGeometry(TwipRect(row.left, row.top + 360, 1935, 315));
    }

    lblAttributeDescription =
        MakeLabel(fraAttribute, QStringLiteral("lblAttributeDescription"),
                  QStringLiteral("Description:"), TwipRect(120, 2400, 1935, 360));
    txtAttributeDescription = new QPlainTextEdit(fraAttribute);
    txtAttributeDescription->setObjectName(QStringLiteral("txtAttributeDescription"));
    RefuseOutsideCp1252(txtAttributeDescription);
    // Without a horizontal scroll bar, long lines wrap within the box.
    txtAttributeDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtAttributeDescription->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TabMovesFocus(txtAttributeDescription);
    txtAttributeDescription->setGeometry(TwipRect(120, 2760, 6015, 1455));

    cmdPrevious = MakeButton(this, QStringLiteral("cmdPrevious"), QStringLiteral("< Previous"),
                             TwipRect(120, 4560, 1095, 375));
    cmdSave = MakeButton(this, QStringLiteral("cmdSave"), QStringLiteral("Save"),
                         TwipRect(1320, 4560, 1095, 375));
    cmdNext = MakeButton(this, QStringLiteral("cmdNext"), QStringLiteral("Next >"),
                         TwipRect(2520, 4560, 1095, 375));
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"),
                       TwipRect(4080, 4560, 1095, 395));
    cmdCancel = MakeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("Cancel"),
                           TwipRect(5280, 4560, 1095, 395));
}

void AttributeEditorWindow::fitToFont() {
    // The places above were chosen for narrower fonts than Linux desktops use by default.
    // Where a text of the default font would be clipped, its column grows just enough and
    // everything to its right moves along.
    // The name's label sits right against its box; it keeps a small gap so that "Name:"
    // never reads as part of what is typed.
    const int nameGap = Px(90);
    // For example, a label at 8 px with a hint width of 45 and a gap of 6 ends at 59. A box at 48
    // then moves 11 right, and the label widens by 11; a box that is already clear gives 0.
    const int nameShift = std::max(0, lblAttributeName->x() + lblAttributeName->sizeHint().width() +
                                          nameGap - txtAttributeName->x());
    Widen(lblAttributeName, nameShift);
    Shift(txtAttributeName, nameShift);

    constexpr int kColumns = 3; // settings s and s + 3 share column s
    int extra = 0;
    for (int column = 0; column < kColumns; ++column) {
        const QList<QWidget*> controls = {settingLabels_[column], settings_[column],
                                          settingLabels_[column + kColumns],
                                          settings_[column + kColumns]};
        int grow = 0;
        // A column grows by the largest Overflow among its four controls.
        for (QWidget* control : controls)
            grow = std::max(grow, Overflow(control, control->width()));
        for (QWidget* control : controls) {
            // Each column moves right by what the columns to its left grew. Growths of 10, 0 and 5
            // move the columns by 0, 10 and 10, and widen the window by 15.
            Shift(control, extra);
            Widen(control, grow);
        }
        extra += grow;
    }
    // The frame and the description widen by the total. OK and Cancel, at the right, move along
    // with them, while the left buttons stay.
    Widen(fraAttribute, extra);
    Widen(txtAttributeDescription, extra);
    Shift(cmdOK, extra);
    Shift(cmdCancel, extra);
    setFixedSize(Px(6495) + extra, Px(5055));
}

void AttributeEditorWindow::connectControls() {
    // textEdited fires only when the user types, not when render sets the text.
    connect(txtAttributeName, &QLineEdit::textEdited, this,
            [this](const QString& text) { editor_.EditName(FromQ(text)); });
    connect(txtAttributeDescription, &QPlainTextEdit::textChanged, this,
            &AttributeEditorWindow::descriptionChanged);
    for (int s = 0; s < AttributeSettingCount; ++s) {
        // activated fires only on a user's choice; the editor receives the item's text, not its
        // index.
        connect(settings_[s], &QComboBox::activated, this, [this, s](int index) {
            editor_.PickSetting(static_cast<AttributeSetting>(s),
                                FromQ(settings_[s]->itemText(index)));
        });
    }
    connect(cmdSave, &QPushButton::clicked, this, [this] {
        // Save asks no question; the form is redrawn afterwards whether or not it failed.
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
    // After a successful save, closing goes through reject, so its prompt to save runs as for
    // Cancel; a failed save keeps the dialog open.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // OK writes the shown attribute even when nothing was changed.
        if (Tell(this, Guarded([&] { return editor_.Save(); })))
            reject();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &AttributeEditorWindow::reject);
}

void AttributeEditorWindow::descriptionChanged() {
    // Each change is cut to fit the description width before it reaches the editor.
    editor_.EditDescription(FittedText(txtAttributeDescription, kDescriptionWidth));
}

void AttributeEditorWindow::render() {
    const AttributeForm& f = editor_.Form();
    setWindowTitle(ToQ(f.Caption));
    ShowText(txtAttributeName, f.Name);
    ShowText(txtAttributeDescription, f.Description);
    for (int s = 0; s < AttributeSettingCount; ++s)
        ShowLevelText(settings_[s], f.Settings[s]);
    cmdPrevious->setEnabled(f.PreviousEnabled);
    cmdNext->setEnabled(f.NextEnabled);
    // Exactly one of Previous and Next is the default button at any time.
    cmdPrevious->setDefault(f.PreviousIsDefault);
    cmdNext->setDefault(!f.PreviousIsDefault);
}

// Cancel, OK, Escape and the close box all end here; when Tell reports the prompt's failure, the
// dialog stays open.
void AttributeEditorWindow::reject() {
    if (!Tell(this, Guarded([&] { return editor_.PromptToSaveAttribute(AskThrough(this)); })))
        return;
    QDialog::reject();
}

void OpenAttributeEditor(PoolState& pool, EditorState& state, QWidget* owner) {
    // The dialog lives on the stack and runs modally only when its Create succeeded.
    AttributeEditorWindow window(pool, state, owner);
    if (window.created())
        window.exec();
}

} // namespace qc::ui
