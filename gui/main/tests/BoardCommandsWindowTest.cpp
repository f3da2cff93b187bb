// The team board and the window that shows Improve Teams at work, opened from the main
// window's File menu with scripted dialogs: what the board's OK, Cancel and closing do to
// the teams, and what Esc does to a running improvement.

#include "board/TeamBoard.h"
#include "gui/board/TeamBoardView.h"
#include "gui/board/TeamBoardWindow.h"
#include "gui/board/tests/CardDrag.h"
#include "gui/main/tests/MainWindowFixture.h"
#include "gui/toolkit/Dialogs.h"
#include "improve/Improve.h"
#include "output/TeamListing.h"
#include "rules/PersonNames.h"
#include "rules/RuleText.h"
#include "rules/TeamMembers.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/AvailableList.h"
#include "simulator/Expected.h"

#include "Child.h"
#include "ModalDriver.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <chrono>

using namespace qc;
using namespace qc::ui;
using qc::test::Child;
using qc::test::DragCard;
using qc::test::ModalDriver;
using qc::test::ScriptedDialogs;

class BoardCommandsWindowTest : public QObject, private test::MainWindowFixture {
    Q_OBJECT

private:
    // The lines the results box marks as placed by hand.
    QStringList markedResults() {
        QStringList lines;
        for (const auto& mark : Child<QPlainTextEdit>(w_.get(), "txtResults")->extraSelections())
            lines << mark.cursor.block().text();
        return lines;
    }

private slots:
    void init() { newFolder(); }
    void cleanup() { closeWindow(); }

    // The team board, driven with the mouse: a card dropped on another swaps the two, one
    // dropped on "Not placed" leaves its place empty, Improve from Here keeps both moves,
    // and OK puts the board's teams in the results box, the one taken out back on the
    // list, checked.
    void theTeamBoardMovesCardsWithTheMouseAndOkTakesTheTeams() {
        openVariedPool(14, 4, 3);
        QVERIFY(!action("mnuTeamBoard")->isEnabled());
        recommendAll();
        QVERIFY(action("mnuTeamBoard")->isEnabled());
        QCOMPARE(listed(), 2);
        const ProfileRecord first = p_->Teams.TeamGrid.At(0, 0);
        const ProfileRecord takenOut = p_->Teams.TeamGrid.At(2, 0);
        const QString resultsBefore = results();

        ScriptedDialogs dialogs;
        dialogs.expectInformEnding(
            QStringLiteral("These are the best teams possible under the rules."));
        ModalDriver board("frmTeamBoard", [&](QWidget* d) {
            auto* window = qobject_cast<TeamBoardWindow*>(d);
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), QStringLiteral("Team Board"));
            QVERIFY(!window->lblBoardGain->text().isEmpty());
            TeamBoardView* view = window->picBoard;
            const TeamBoard& b = window->board();
            const int a = b.At(0, 0);
            const int c = b.At(1, 1);
            DragCard(view, {0, 0}, {1, 1});
            QCOMPARE(b.At(1, 1), a);
            QCOMPARE(b.At(0, 0), c);
            const int out = b.At(2, 0);
            DragCard(view, {2, 0}, {b.NotPlacedColumn(), static_cast<int>(b.NotPlaced().size())});
            QCOMPARE(b.At(2, 0), -1);
            QCOMPARE(b.NotPlaced().back(), out);
            QVERIFY(window->cmdUndo->isEnabled());

            window->cmdImprove->click();
            QCOMPARE(b.At(1, 1), a);
            QCOMPARE(b.At(2, 0), -1);
            window->cmdOK->click();
        });
        action("mnuTeamBoard")->trigger();
        QVERIFY(board.acted());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));

        QCOMPARE(p_->Teams.TeamGrid.At(1, 1), first);
        QVERIFY(!p_->Teams.TeamGrid.At(2, 0).Occupied());
        QVERIFY(results() != resultsBefore);
        QVERIFY(results().contains(QString::fromStdString(PersonLabel(first))));
        QVERIFY(results().contains(QStringLiteral("NONE")));
        auto* model = Child<QListView>(w_.get(), "lstInclude")->model();
        bool back = false;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row, 0)).toString() ==
                QString::fromStdString(ItemText(takenOut)))
                back = model->data(model->index(row, 0), Qt::CheckStateRole).toInt() ==
                       int(Qt::Checked);
        QVERIFY(back);
    }

    // The same with the keyboard alone, undone and redone; Esc with changes asks whether to
    // apply them (Cancel stays), and Cancel leaves the teams as they were.
    void theTeamBoardMovesCardsWithTheKeyboardAndCancelChangesNothing() {
        openVariedPool(14, 4, 3);
        recommendAll();
        const TeamGrid before = p_->Teams.TeamGrid;
        const QString resultsBefore = results();

        ScriptedDialogs dialogs;
        dialogs.expectAskOrCancel(QStringLiteral("Apply the changes to the teams?"),
                                  Dialogs::Answer::Cancel);
        ModalDriver board("frmTeamBoard", [&](QWidget* d) {
            auto* window = qobject_cast<TeamBoardWindow*>(d);
            QVERIFY(window);
            // Undo and redo are the window's shortcuts, which reach only an active window;
            // on a busy machine it may not be active yet when the driver starts.
            QVERIFY(QTest::qWaitForWindowActive(window));
            TeamBoardView* view = window->picBoard;
            const TeamBoard& b = window->board();
            const int a = b.At(0, 0);
            const int c = b.At(1, 1);
            view->setFocus();
            QCOMPARE(view->focusSpot(), (BoardSpot{0, 0}));
            QTest::keyClick(view, Qt::Key_Space);
            QVERIFY(view->pickedSpot());
            QTest::keyClick(view, Qt::Key_Right);
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Space);
            QCOMPARE(b.At(1, 1), a);
            QCOMPARE(b.At(0, 0), c);
            // Esc puts a picked card back.
            QTest::keyClick(view, Qt::Key_Space);
            QTest::keyClick(view, Qt::Key_Left);
            QTest::keyClick(view, Qt::Key_Escape);
            QVERIFY(!view->pickedSpot());
            QVERIFY(window->isVisible());
            QCOMPARE(b.At(1, 1), a);

            // Undone and redone by either key.
            for (const Qt::KeyboardModifiers redo : {Qt::ControlModifier | Qt::ShiftModifier,
                                                     Qt::KeyboardModifiers(Qt::ControlModifier)}) {
                QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
                QCOMPARE(b.At(0, 0), a);
                QVERIFY(!window->cmdUndo->isEnabled());
                QTest::keyClick(view, redo == Qt::ControlModifier ? Qt::Key_Y : Qt::Key_Z, redo);
                QCOMPARE(b.At(1, 1), a);
                QVERIFY(!window->cmdRedo->isEnabled());
            }

            QTest::keyClick(view, Qt::Key_Escape); // asks; Cancel keeps the board
            QVERIFY(window->isVisible());
            window->cmdCancel->click();
        });
        action("mnuTeamBoard")->trigger();
        QVERIFY(board.acted());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        for (int t = 0; t < 4; ++t)
            for (int s = 0; s < 3; ++s)
                QCOMPARE(p_->Teams.TeamGrid.At(t, s), before.At(t, s));
        QCOMPARE(results(), resultsBefore);
        QCOMPARE(listed(), 2);
    }

    // Closing the board with changes asks: Yes applies them, No leaves the teams.
    void closingTheTeamBoardWithChangesAsksWhetherToApplyThem_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }

    void closingTheTeamBoardWithChangesAsksWhetherToApplyThem() {
        QFETCH(bool, yes);
        openVariedPool(14, 4, 3);
        recommendAll();
        const ProfileRecord first = p_->Teams.TeamGrid.At(0, 0);
        const ProfileRecord second = p_->Teams.TeamGrid.At(1, 0);
        ScriptedDialogs dialogs;
        dialogs.expectAskOrCancel(QStringLiteral("Apply the changes to the teams?"),
                                  yes ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        ModalDriver board("frmTeamBoard", [](QWidget* d) {
            auto* window = qobject_cast<TeamBoardWindow*>(d);
            QVERIFY(window);
            emit window->picBoard->moveRequested({0, 0}, {1, 0});
            window->close(); // the close box
        });
        action("mnuTeamBoard")->trigger();
        QVERIFY(board.acted());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(p_->Teams.TeamGrid.At(0, 0), yes ? second : first);
        QCOMPARE(p_->Teams.TeamGrid.At(1, 0), yes ? first : second);
    }

    // OK while the board's teams break rules asks first, naming them: No stays on the board
    // with the teams as they were, Yes takes the board's teams.
    void okWithBrokenRulesAsksFirst() {
        openVariedPool(14, 4, 3);
        recommendAll();
        const ProfileRecord first = p_->Teams.TeamGrid.At(0, 0);
        const ProfileRecord second = p_->Teams.TeamGrid.At(1, 0);
        // Planted after the recommendation, which keeps every rule: the first of team 1
        // kept apart from the first of team 2, whom the move below brings together.
        const TeamMembers members = MembersOf(p_->Teams, p_->Pool.ProfileTable);
        const Rule apart{RuleKind::Apart, {members[0][0], members[1][0]}};
        p_->Rules.Rules = {apart};
        const QString question =
            QStringLiteral("The teams break 1 rule:\n") +
            QString::fromStdString(RuleText(apart, PersonNames(p_->Pool.ProfileTable))) +
            QStringLiteral("\nKeep them?");

        ScriptedDialogs dialogs;
        dialogs.expectAsk(question, false);
        dialogs.expectAsk(question, true);
        ModalDriver board("frmTeamBoard", [&](QWidget* d) {
            auto* window = qobject_cast<TeamBoardWindow*>(d);
            QVERIFY(window);
            QCOMPARE(window->board().BrokenCount(), 0);
            // The first of team 2 into team 1, in place of its second.
            emit window->picBoard->moveRequested({1, 0}, {0, 1});
            QCOMPARE(window->board().BrokenCount(), 1);
            window->cmdOK->click();
            QVERIFY(window->isVisible());
            QCOMPARE(p_->Teams.TeamGrid.At(1, 0), second);
            window->cmdOK->click();
        });
        action("mnuTeamBoard")->trigger();
        QVERIFY(board.acted());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(p_->Teams.TeamGrid.At(0, 0), first);
        QCOMPARE(p_->Teams.TeamGrid.At(0, 1), second);
    }

    // The board is a window of its own size: the size it was left at comes back.
    void theTeamBoardRemembersItsSize() {
        openVariedPool(14, 4, 3);
        recommendAll();
        QSize reopened;
        {
            ModalDriver first("frmTeamBoard", [](QWidget* d) {
                d->resize(731, 457);
                qobject_cast<TeamBoardWindow*>(d)->discard();
            });
            action("mnuTeamBoard")->trigger();
            QVERIFY(first.acted());
        }
        ModalDriver second("frmTeamBoard", [&](QWidget* d) {
            reopened = d->size();
            qobject_cast<TeamBoardWindow*>(d)->discard();
        });
        action("mnuTeamBoard")->trigger();
        QVERIFY(second.acted());
        QCOMPARE(reopened, QSize(731, 457));
    }

    // Everyone moved on the board counts as placed by hand once OK took the teams: a later
    // Improve Teams in the main window keeps them where the user put them, the one brought
    // in from "Not placed" too, and the board shows the mark when it opens again.
    void theUsersMovesStayThroughALaterImproveTeams() {
        openVariedPool(14, 4, 3);
        recommendAll();
        int broughtIn = -1;
        ProfileRecord in;
        ModalDriver board("frmTeamBoard", [&](QWidget* d) {
            auto* window = qobject_cast<TeamBoardWindow*>(d);
            QVERIFY(window);
            TeamBoardView* view = window->picBoard;
            const TeamBoard& b = window->board();
            const int column = b.NotPlacedColumn();
            DragCard(view, {0, 0}, {1, 1});
            DragCard(view, {2, 0}, {column, 0}); // onto a card of the column: it joins the column
            QCOMPARE(b.At(2, 0), -1);
            broughtIn = b.NotPlaced().front();
            in = b.Record(broughtIn);
            DragCard(view, {column, 0}, {2, 0});
            QCOMPARE(b.At(2, 0), broughtIn);
            QVERIFY(b.ByHand(broughtIn));
            window->cmdOK->click();
        });
        action("mnuTeamBoard")->trigger();
        QVERIFY(board.acted());
        const TeamGrid taken = p_->Teams.TeamGrid;
        QCOMPARE(taken.At(2, 0), in);
        QStringList marked;
        for (const BoardSpot spot : {BoardSpot{0, 0}, BoardSpot{1, 1}, BoardSpot{2, 0}}) {
            QVERIFY(!taken.Recommended(spot.Team, spot.Slot));
            marked << QStringLiteral("\t") +
                          QString::fromStdString(ListedLabel(taken.At(spot.Team, spot.Slot)));
        }
        QCOMPARE(markedResults(), marked);

        ScriptedDialogs dialogs;
        SimulationInput expected = SimulationInputOf(*p_);
        const Improvement outcome = ImproveTeams(expected, {}, {});
        QVERIFY(outcome.Moved > 0);
        dialogs.expectInform(QString::fromStdString(ImprovementMessage(outcome)));
        action("mnuImproveTeams")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        for (const BoardSpot spot : {BoardSpot{0, 0}, BoardSpot{1, 1}, BoardSpot{2, 0}})
            QCOMPARE(p_->Teams.TeamGrid.At(spot.Team, spot.Slot), taken.At(spot.Team, spot.Slot));

        // Opened again, the board shows them placed by hand; Release clears one's mark, and
        // OK takes that too.
        ModalDriver again("frmTeamBoard", [&](QWidget* d) {
            auto* window = qobject_cast<TeamBoardWindow*>(d);
            QVERIFY(window);
            const TeamBoard& b = window->board();
            const int person = b.At(2, 0);
            QCOMPARE(b.Record(person), in);
            QVERIFY(b.ByHand(person));
            QTest::mouseClick(window->picBoard->viewport(), Qt::LeftButton, {},
                              window->picBoard->spotRect({2, 0}).center());
            QVERIFY(window->cmdRelease->isEnabled());
            window->cmdRelease->click();
            QVERIFY(!b.ByHand(person));
            QVERIFY(!window->cmdRelease->isEnabled());
            window->cmdOK->click();
        });
        action("mnuTeamBoard")->trigger();
        QVERIFY(again.acted());
        QVERIFY(p_->Teams.TeamGrid.Recommended(2, 0));
        QVERIFY(!p_->Teams.TeamGrid.Recommended(0, 0));
        QCOMPARE(markedResults().size(), 2);
        QVERIFY(!markedResults().contains(QStringLiteral("\t") +
                                          QString::fromStdString(ListedLabel(in))));
    }

    // While Improve Teams works, a small window shows the best gain so far and the time
    // left; Esc stops the work, keeps the best teams found and gives the cursor back.
    void escapeDuringImproveTeamsKeepsTheBestTeamsFound() {
        openVariedPool(40, 8, 5);
        recommendAll();
        const double greedy = *ExpectedGain(SimulationInputOf(*p_));
        // Far more work than it can do before Esc, and all the time it wants.
        w_->improveBudget = std::chrono::minutes(10);

        QString shownMeanwhile;
        bool busyMeanwhile = false;
        QTimer::singleShot(700, [&] {
            if (auto* progress = w_->findChild<QWidget*>(QStringLiteral("frmImproveProgress"));
                progress && progress->isVisible())
                shownMeanwhile = Child<QLabel>(progress, "lblImproveProgress")->text();
            busyMeanwhile = QApplication::overrideCursor() &&
                            QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::keyClick(w_.get(), Qt::Key_Escape);
        });
        ScriptedDialogs dialogs;
        dialogs.expectInformEnding(
            QStringLiteral(" The search was stopped before it finished; better teams may exist."));
        action("mnuImproveTeams")->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QVERIFY2(shownMeanwhile.startsWith(QStringLiteral("Best expected gain so far: ")),
                 qPrintable(shownMeanwhile));
        QVERIFY(shownMeanwhile.contains(QStringLiteral("Esc stops and keeps the best teams")));
        QVERIFY(busyMeanwhile);
        QVERIFY(!QApplication::overrideCursor());
        const auto* progress = w_->findChild<QWidget*>(QStringLiteral("frmImproveProgress"));
        QVERIFY(!progress || !progress->isVisible());
        QVERIFY(*ExpectedGain(SimulationInputOf(*p_)) >= greedy);
        QCOMPARE(results(),
                 QString::fromStdString(p_->Setup.Controls.Results).replace("\r\n", "\n"));
    }
};

QTEST_MAIN(BoardCommandsWindowTest)
#include "BoardCommandsWindowTest.moc"
