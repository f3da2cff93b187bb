#pragma once

#include "board/TeamBoard.h"
#include "gui/board/TeamBoardView.h"
#include "improve/Improve.h"

#include <QDialog>

#include <chrono>

class QLabel;
class QPushButton;

namespace qc {
struct Primary;
} // namespace qc

namespace qc::ui {

// frmTeamBoard: the teams after Recommend, to be rearranged by hand while every team's
// expected gain, and the rules of the pool each breaks, follow. A move that breaks a rule
// is made, and the line under the gain says what it broke; OK while rules are broken asks
// first. OK takes the board's teams into the session; Cancel leaves the session as it was.
// Its size and place are remembered.
class TeamBoardWindow : public QDialog {
    Q_OBJECT

public:
    TeamBoardWindow(Primary& primary, QWidget* owner);
    ~TeamBoardWindow() override;

    const TeamBoard& board() const { return board_; }
    // How long Improve from Here may work.
    std::chrono::milliseconds improveBudget = DefaultImproveBudget;

    QLabel* lblBoardGain = nullptr;
    // How many rules the teams break, beside the gain; hidden for a pool without rules.
    QLabel* lblBrokenRules = nullptr;
    // What the last move (or undo, redo, Improve from Here) broke anew.
    QLabel* lblBoardStatus = nullptr;
    TeamBoardView* picBoard = nullptr;
    QPushButton* cmdUndo = nullptr;
    QPushButton* cmdRedo = nullptr;
    QPushButton* cmdImprove = nullptr;
    QPushButton* cmdRelease = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    // OK: the board's teams into the session, after a Yes to keeping the rules they break.
    void accept() override;
    // Esc and the close box: during a mouse drag, cancel it; otherwise, with changes, ask
    // whether to apply them first.
    void reject() override;
    // Cancel: the session as it was.
    void discard();
    void undo();
    void redo();
    void improve();
    // Clears the focused card's mark of being placed by hand.
    void release();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // After a step of the board: what it broke anew, then everything else.
    void stepped();
    void move(BoardSpot from, BoardSpot to);
    void moveInto(BoardSpot from, int column);
    // The person on the focused card, or -1.
    int focusedPerson() const;
    void refresh();
    // OK's work; refused, saying so, when another program changed the pool file.
    void apply();

    Primary& primary_;
    TeamBoard board_;
    bool brokenShown_ = false; // the count is shown as broken rules
    bool styled_ = false;
};

} // namespace qc::ui
