#pragma once

#include "editors/AttributeEditor.h"
#include "pool/Result.h"

#include <QDialog>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qc {
struct EditorState;
struct PoolState;
} // namespace qc

namespace qc::ui {

// frmAttributes: renders the attribute editor's form and forwards every user action to
// it. Its creation runs the creation step on attribute CurrentAttributeNumber.
class AttributeEditorWindow : public QDialog {
    Q_OBJECT

public:
    AttributeEditorWindow(PoolState& pool, EditorState& state, QWidget* owner);

    // Whether the creation step succeeded; when it did not, the failure has been told.
    bool created() const { return created_; }

    // The close step of Cancel, Escape and the close box: offers to save first, and stays
    // open when that save fails.
    void reject() override;

private:
    void build();
    void connectControls();
    void render();
    void descriptionChanged();

    AttributeEditor editor_;
    bool created_ = false;

    QGroupBox* fraAttribute = nullptr;
    QLabel* lblAttributeName = nullptr;
    QLineEdit* txtAttributeName = nullptr;
    // Labels and selectors of the six settings (lblImportance and
    // cboAttributeGeneralImportance ... lblOccurrence and cboOccurrence), indexed by
    // AttributeSetting.
    std::array<QLabel*, AttributeSettingCount> settingLabels_{};
    std::array<QComboBox*, AttributeSettingCount> settings_{};
    QLabel* lblAttributeDescription = nullptr;
    QPlainTextEdit* txtAttributeDescription = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
};

// Shows the attribute editor modal over its owner on attribute CurrentAttributeNumber,
// which the caller sets.
void OpenAttributeEditor(PoolState& pool, EditorState& state, QWidget* owner);

} // namespace qc::ui
