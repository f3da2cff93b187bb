#pragma once

#include "pool/Result.h"

#include <QDialog>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace qc {
struct Primary;
} // namespace qc

namespace qc::ui {

// frmRules: the open pool's rules between people, in words, one a line. Keep Together and
// Keep Apart add a rule of the people checked in the Available list, Remove (or Delete)
// takes out the rules selected, Import adds those of a rules file, Export writes them to
// one, and New Teammates keeps apart everyone who shared a team in an earlier set of teams.
// Every change is in the pool's rules file when its command returns (RulesCommands.h); a
// refusal or a failure is told and changes nothing. Modal over the main window, so the
// pool and the checks stay as they are while it is open; it shows the rules again after
// each of its commands, which may have read the pool again.
class RulesWindow : public QDialog {
    Q_OBJECT

public:
    RulesWindow(Primary& primary, QWidget* owner);

    QLabel* lblRulesFile = nullptr;
    QListWidget* lstRules = nullptr;
    QLabel* lblUnreadable = nullptr;
    QLabel* lblChecked = nullptr;
    QPushButton* cmdKeepTogether = nullptr;
    QPushButton* cmdKeepApart = nullptr;
    QPushButton* cmdRemoveRule = nullptr;
    QPushButton* cmdImportRules = nullptr;
    QPushButton* cmdExportRules = nullptr;
    QPushButton* cmdNewTeammates = nullptr;
    QPushButton* cmdClose = nullptr;

public slots:
    void keepTogether();
    void keepApart();
    // Takes out the rules selected in the list.
    void removeSelected();
    void importRules();
    void exportRules();
    void newTeammates();

private:
    // Shows the rules as the session holds them, the selection kept where it can be.
    void render();
    // Runs a command under the busy cursor, shows the rules again, then tells its failure;
    // true when it succeeded.
    bool run(const std::function<Status()>& command);
    // Selects the rule at `row` (the last where it is past the end) and shows it.
    void selectRow(int row);

    Primary& primary_;
};

} // namespace qc::ui
