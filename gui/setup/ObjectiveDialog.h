#pragma once

#include "setup/ObjectiveRules.h"

#include <QDialog>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTimer;

namespace qc {
struct Primary;
}

namespace qc::ui {

// frmObjective: shows an ObjectiveForm and forwards every user action to its rules; the
// objective itself changes only through OK (or Yes in the save prompt).
class ObjectiveDialog : public QDialog {
    Q_OBJECT

public:
    ObjectiveDialog(Primary& primary, QWidget* parent);

    const ObjectiveForm& form() const { return form_; }

public slots:
    // Cancel, Escape and the close button: the save prompt, then the dialog closes unless
    // the save chosen there was refused.
    void reject() override;
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWidgets();
    void connectWidgets();
    void render();
    void chosen(void (*rule)(ObjectiveForm&));
    void okClicked();
    void structureTimer();
    // OK's work; false when it refused (its message already shown).
    bool acceptObjective();
    // False when a save chosen in the prompt was refused: the dialog stays open.
    bool closeWithPrompt();
    std::optional<NumberBox> boxOf(const QObject* widget) const;

    Primary& primary_;
    ObjectiveForm form_;

    QRadioButton* optOnePerson = nullptr;
    QRadioButton* optSingle = nullptr;
    QLineEdit* txtOneTeamOf = nullptr;
    QRadioButton* optMultiple = nullptr;
    QRadioButton* optEveryone = nullptr;
    QRadioButton* optAmountTeamsDesired = nullptr;
    QRadioButton* optPeoplePerTeam = nullptr;
    QRadioButton* optSome = nullptr;
    QLabel* lblAmountTeamsDesired = nullptr;
    QLabel* lblPeoplePerTeam = nullptr;
    std::array<QLineEdit*, 2> txtAmountTeamsDesired{};
    std::array<QLineEdit*, 2> txtPeoplePerTeam{};
    std::array<QComboBox*, StructureListCount> cboPosition{};
    QLabel* lblNoStructure = nullptr;
    QTimer* Timer1 = nullptr;
};

} // namespace qc::ui
