#pragma once

#include "pool/Records.h"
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
class ProfileEditor;
}

namespace qc::ui {

// frmProfiles: renders the profile editor's form and forwards every user action to it.
// Its creation runs the editor's creation step (back to record 1).
class ProfileEditorWindow : public QDialog {
    Q_OBJECT

public:
    ProfileEditorWindow(ProfileEditor& editor, QWidget* owner);
    ~ProfileEditorWindow() override;

    // The close step of Cancel, Escape and the close box: offers to save first, and stays
    // open when that save fails.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectControls();
    void render();
    // Tells the outcome of a command, then what it did besides (the rules a delete took the
    // person out of); true when it succeeded.
    bool tellOutcome(const Status& status);
    void openAttributeEditor(int row);
    void notesChanged();

    ProfileEditor& editor_;

    QGroupBox* fraGeneral = nullptr;
    QLabel* lblFirstName = nullptr;
    QLineEdit* txtFirstName = nullptr;
    QLabel* lblLastName = nullptr;
    QLineEdit* txtLastName = nullptr;
    QLabel* lblPosition = nullptr;
    QComboBox* cboPosition = nullptr;
    QLabel* lblNotes = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QGroupBox* fraOwnAttributes = nullptr;
    QGroupBox* fraCompatibility = nullptr;
    std::array<QLabel*, AttributeCount> lblOwnAttributes{};
    std::array<QComboBox*, AttributeCount> cboOwnAttributes{};
    std::array<QLabel*, AttributeCount> lblCompatibility{};
    std::array<QComboBox*, AttributeCount> cboCompatibility{};
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdNew = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    // The click that focused the position box must not undo the selection made on focus.
    bool keepPositionSelection_ = false;
};

// Shows the profile editor modal over its owner, starting at record 1.
void OpenProfileEditor(ProfileEditor& editor, QWidget* owner);

// The main window's exit step: offers to save unsaved profile changes. False when the
// save failed (the failure has been told), so that the exit can stop.
bool PromptToSaveProfile(ProfileEditor& editor, QWidget* parent);

} // namespace qc::ui
