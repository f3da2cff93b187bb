/*
 * Builds a board from the session's teams and shows it in a TeamBoardView, which reads the board
 * by reference and asks for moves through its signals. Each move, release, undo, redo or
 * improvement goes through the board and then through stepped(), which sets the broken-rule status
 * and calls refresh() to update the figures, the buttons and the picture. OK first asks about kept
 * broken rules, then writes the teams back to the session only if the board changed. Esc and the
 * close box ask whether to apply, while Cancel drops the changes. The window's geometry is kept in
 * the program settings between openings.
 */
#include "gui/board/TeamBoardWindow.h"

#include "gui/board/ImproveProgressWindow.h"
#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/ProgramSettings.h"
#include "gui/toolkit/Tell.h"
#include "session/Flows.h"
#include "session/Primary.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace qc::ui {
namespace {

// Read in the constructor and written in the destructor.
const QString GeometryKey = QStringLiteral("TeamBoard/Geometry");

// The board of the session's teams, held to the pool's rules: its people are found in the
// pool as read, those in play but not placed among the Available list's.
TeamBoard BoardOf(const Primary& p) {
    // Record numbers in the Available list's order, reserved to its count, passed as the third
    // part of the rules bundle.
    std::vector<int> listed;
    listed.reserve(static_cast<std::size_t>(p.Setup.Available.Count()));
    for (const AvailableItem& item : p.Setup.Available.Items())
        listed.push_back(item.RecordNumber);
    return TeamBoard(SimulationInputOf(p), p.Setup.Objective.Structure,
                     {p.Rules.Rules, p.Pool.ProfileTable, listed});
}

} // namespace

// board_ is built once from the session; the view is created below, after it, and holds a
// reference to it.
TeamBoardWindow::TeamBoardWindow(Primary& primary, QWidget* owner)
    : QDialog(owner), primary_(primary), board_(BoardOf(primary)) {
    setObjectName(QStringLiteral("frmTeamBoard"));
    setWindowTitle(QStringLiteral("Team Board"));
    setSizeGripEnabled(true);

    lblBoardGain = new QLabel(this);
    lblBoardGain->setObjectName(QStringLiteral("lblBoardGain"));
    lblBrokenRules = new QLabel(this);
    lblBrokenRules->setObjectName(QStringLiteral("lblBrokenRules"));
    // Without rules the count and the status stay hidden, and refresh() leaves them untouched.
    lblBrokenRules->setVisible(board_.HasRules());
    lblBoardStatus = new QLabel(this);
    lblBoardStatus->setObjectName(QStringLiteral("lblBoardStatus"));
    lblBoardStatus->setWordWrap(true);
    lblBoardStatus->setTextFormat(Qt::PlainText);
    lblBoardStatus->setStyleSheet(QStringLiteral("color: %1").arg(AlertInk().name()));
    // A line kept for it, so that the board does not jump when a move breaks a rule.
    lblBoardStatus->setMinimumHeight(lblBoardStatus->fontMetrics().lineSpacing());
    lblBoardStatus->setVisible(board_.HasRules());
    // The view draws board_ through its reference, so every change made here shows after
    // boardChanged() without handing it a new board.
    picBoard = new TeamBoardView(board_, this);
    // Not auto-default, so focusing a button does not take Enter away from OK.
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    cmdUndo = button("cmdUndo", QStringLiteral("&Undo"));
    cmdRedo = button("cmdRedo", QStringLiteral("&Redo"));
    cmdImprove = button("cmdImprove", QStringLiteral("&Improve from Here"));
    cmdRelease = button("cmdRelease", QStringLiteral("Re&lease"));
    cmdOK = button("cmdOK", QStringLiteral("&OK"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Cancel"));
    cmdOK->setDefault(true);
    cmdUndo->setToolTip(QStringLiteral("Undo the last move (Ctrl+Z)"));
    cmdRedo->setToolTip(QStringLiteral("Redo the move undone (Ctrl+Shift+Z or Ctrl+Y)"));
    cmdImprove->setToolTip(
        QStringLiteral("Improve Teams from these teams, keeping the people you moved"));
    cmdRelease->setToolTip(
        QStringLiteral("Clear the chosen person's mark \"placed by hand\", so that Improve "
                       "Teams may move them again"));

    auto* hint = new QLabel(
        QStringLiteral("Drag a card onto another to swap the two, or onto an empty place, a "
                       "team's heading or \"Not placed\" to move it. Everyone you move counts "
                       "as placed by hand, and Improve Teams keeps them there until you release "
                       "them. Keyboard: arrows, Home, End, Page Up and Down, Space to pick up "
                       "and drop, Esc to put back."),
        this);
    hint->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUndo);
    buttons->addWidget(cmdRedo);
    buttons->addWidget(cmdImprove);
    buttons->addWidget(cmdRelease);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* figures = new QHBoxLayout;
    figures->addWidget(lblBoardGain);
    figures->addSpacing(24);
    figures->addWidget(lblBrokenRules);
    figures->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->addLayout(figures);
    page->addWidget(lblBoardStatus);
    page->addWidget(picBoard, 1);
    page->addWidget(hint);
    page->addLayout(buttons);

    connect(picBoard, &TeamBoardView::moveRequested, this, &TeamBoardWindow::move);
    connect(picBoard, &TeamBoardView::moveIntoRequested, this, &TeamBoardWindow::moveInto);
    connect(picBoard, &TeamBoardView::focusMoved, this, &TeamBoardWindow::refresh);
    connect(cmdRelease, &QPushButton::clicked, this, &TeamBoardWindow::release);
    connect(cmdUndo, &QPushButton::clicked, this, &TeamBoardWindow::undo);
    connect(cmdRedo, &QPushButton::clicked, this, &TeamBoardWindow::redo);
    connect(cmdImprove, &QPushButton::clicked, this, &TeamBoardWindow::improve);
    connect(cmdOK, &QPushButton::clicked, this, &TeamBoardWindow::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &TeamBoardWindow::discard);
    // Both redo keys, as users of either platform convention press one of them.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
            &TeamBoardWindow::undo);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TeamBoardWindow::redo);

    // A fallback size: restoreGeometry overrides it only when the settings hold stored geometry,
    // as they do not on the first opening.
    resize(900, 560);
    restoreGeometry(ProgramSettings().value(GeometryKey).toByteArray());
    // Fills the labels and the button states before the window is first shown.
    refresh();
    picBoard->setFocus();
}

TeamBoardWindow::~TeamBoardWindow() {
    ProgramSettings().setValue(GeometryKey, saveGeometry());
}

// Reads every figure from the board, so it may be called after any change, or only because the
// focus moved.
void TeamBoardWindow::refresh() {
    lblBoardGain->setText(QStringLiteral("Expected gain of the teams: %1")
                              .arg(QString::fromStdString(GainTenths(board_.Gain()))));
    if (board_.HasRules()) {
        const int broken = board_.BrokenCount();
        lblBrokenRules->setText(QStringLiteral("Broken rules: %1").arg(broken));
        // Only as it changes: a new style sheet restyles the label, which a move need not
        // wait for.
        if (const bool alert = broken > 0; alert != brokenShown_ || !styled_) {
            lblBrokenRules->setStyleSheet(alert ? QStringLiteral("color: %1").arg(AlertInk().name())
                                                : QString());
            lblBrokenRules->setToolTip(
                alert ? QStringLiteral("The team headers say which rules each team breaks")
                      : QStringLiteral("The teams keep every rule"));
            brokenShown_ = alert;
            styled_ = true;
        }
    }
    cmdUndo->setEnabled(board_.CanUndo());
    cmdRedo->setEnabled(board_.CanRedo());
    // Release is enabled only for a person placed by hand, and never for an empty place
    // (negative).
    const int focused = focusedPerson();
    cmdRelease->setEnabled(focused >= 0 && board_.ByHand(focused));
    picBoard->boardChanged();
}

// A spot whose Team is below Teams() is a team's place, read from the grid; otherwise it is the
// column of people not placed. Past that column's last person, at its end place, there is nobody:
// with 4 waiting, Slot 4 gives -1.
int TeamBoardWindow::focusedPerson() const {
    const BoardSpot spot = picBoard->focusSpot();
    if (spot.Team < board_.Teams())
        return board_.At(spot.Team, spot.Slot);
    const std::vector<int>& waiting = board_.NotPlaced();
    return spot.Slot < static_cast<int>(waiting.size()) ? waiting[spot.Slot] : -1;
}

// Every change to the board ends here: the status first, then refresh().
void TeamBoardWindow::stepped() {
    // Told on the window, not in a box: the user may break a rule on purpose, move by move.
    if (board_.HasRules())
        lblBoardStatus->setText(QString::fromStdString(board_.NewlyBrokenText()));
    refresh();
}

void TeamBoardWindow::move(BoardSpot from, BoardSpot to) {
    // Move returns false when nothing moved; the status and picture are then left as they were.
    if (board_.Move(from, to))
        stepped();
}

void TeamBoardWindow::moveInto(BoardSpot from, int column) {
    if (board_.MoveInto(from, column))
        stepped();
}

void TeamBoardWindow::release() {
    if (board_.Release(focusedPerson()))
        stepped();
}

// The shortcuts fire even while the button is disabled, so the check is repeated here.
void TeamBoardWindow::undo() {
    if (!board_.CanUndo())
        return;
    board_.Undo();
    stepped();
}

void TeamBoardWindow::redo() {
    if (!board_.CanRedo())
        return;
    board_.Redo();
    stepped();
}

void TeamBoardWindow::improve() {
    // The work runs on a copy of the board's teams; the user's input waits meanwhile. The
    // pool's rules name the people in play, who are those of the session the board opened on.
    TeamBoard work = board_;
    const ImproveRules rules = ImproveRulesOf(primary_);
    const Improvement improvement =
        RunImprovement(this, improveBudget,
                       [&](const ImproveLimits& limits) { return work.Improve(limits, rules); });
    if (improvement.Moved > 0)
        board_ = std::move(work);
    // Runs even when nothing moved, clearing any stale status before the message appears.
    stepped();
    Dialogs::instance().inform(this, QString::fromStdString(ImprovementMessage(improvement)));
}

// Writes the grid to the session while busy, unless the pool was replaced since; in that case the
// returned status carries the message, and Tell reports it. An empty status means the teams were
// taken.
void TeamBoardWindow::apply() {
    const Status status = GuardedBusy([&]() -> Status {
        if (Status unchanged = RefuseIfPoolReplaced(primary_, "The teams were not changed.");
            !unchanged)
            return unchanged;
        TakeTeams(primary_, board_.Grid());
        return {};
    });
    Tell(this, status);
}

void TeamBoardWindow::accept() {
    // The recommendation never breaks a rule; teams that do are the user's choice, made
    // once for them all rather than at every move.
    if (const std::string question = board_.KeepBrokenQuestion();
        !question.empty() && !Dialogs::instance().ask(this, QString::fromStdString(question)))
        return;
    // An unchanged board writes nothing back to the session.
    if (board_.Changed())
        apply();
    QDialog::accept();
}

// The Cancel button closes at once, without applying or asking, unlike Esc and the close box.
void TeamBoardWindow::discard() {
    QDialog::reject();
}

// Reached by Esc and, through closeEvent, by the close box.
void TeamBoardWindow::reject() {
    // Esc during a drag puts the card back, and no more.
    if (picBoard->cancelDrag())
        return;
    if (board_.Changed()) {
        switch (Dialogs::instance().askOrCancel(
            this, QStringLiteral("Apply the changes to the teams?"))) {
        case Dialogs::Answer::Yes:
            // accept() may still keep the window open if the user declines to keep broken rules;
            // the return here covers both outcomes.
            accept();
            return;
        case Dialogs::Answer::No:
            break;
        case Dialogs::Answer::Cancel:
            return;
        }
    }
    QDialog::reject();
}

void TeamBoardWindow::closeEvent(QCloseEvent* event) {
    // The close box asks as Esc does; a Cancel keeps the window.
    event->ignore();
    reject();
}

} // namespace qc::ui
