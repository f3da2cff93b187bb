// The team board's window: driven through the main window with scripted dialogs where it
// takes teams into the session, and opened on its own where only the board is looked at.

#include "gui/board/TeamBoardWindow.h"
#include "editors/ProfileEditor.h"
#include "gui/main/MainWindow.h"
#include "gui/toolkit/Dialogs.h"
#include "improve/Improve.h"
#include "output/TeamListing.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/AvailableList.h"
#include "simulator/Expected.h"

#include "Child.h"
#include "ModalDriver.h"
#include "ScriptedDialogs.h"
#include "support/Pools.h"
#include "support/Teams.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>

#include <memory>
#include <string>
#include <vector>

using namespace qc;
using namespace qc::ui;
using qc::test::Child;
using qc::test::ModalDriver;
using qc::test::ScriptedDialogs;

class TeamBoardWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_; // a fresh one for each test
    std::unique_ptr<Primary> p_;
    std::unique_ptr<ProfileEditor> editor_;
    std::unique_ptr<MainWindow> w_;

    std::string spath(const char* name) const {
        return folder_->filePath(QString::fromLatin1(name)).toStdString();
    }

    // The main window on a pool of `people` with levels varied enough for Improve Teams to
    // have something to do, P10 first, and the objective `teams` teams of `size`.
    void openVariedPool(int people, int teams, int size) {
        std::vector<ProfileRecord> records;
        for (int k = 0; k < people; ++k) {
            ProfileRecord r = test::Person("P" + std::to_string(10 + k), "", "Clerk");
            for (int a = 0; a < AttributeCount; ++a) {
                r.OwnLevels[a] = static_cast<std::int16_t>((7 * k + 3 * a + k * a) % 9);
                r.CompatLevels[a] = static_cast<std::int16_t>((5 * k + a * a + 2 * k * a) % 9 - 3);
            }
            records.push_back(r);
        }
        test::WritePool(spath("Pool.qcp"), records);
        QVERIFY(WriteAttributeFile(AttributePath(spath("Pool.qcp")), DefaultAttributeSet()).ok());
        p_ = std::make_unique<Primary>();
        p_->Pool.PoolPath = spath("Pool.qcp");
        p_->Shell.DefaultPoolFolder = folder_->path().toStdString();
        editor_ = std::make_unique<ProfileEditor>(p_->Pool, p_->Editors, PoolReloader(*p_));
        w_ = std::make_unique<MainWindow>(*p_, *editor_);
        QVERIFY(w_->takePreparationFailure());
        ObjectiveForm form = LoadObjectiveForm(p_->Pool, p_->Setup.Objective);
        ChooseMultiple(form);
        ChooseSome(form);
        form.txtAmountTeamsDesired[1] = std::to_string(teams);
        form.txtPeoplePerTeam[1] = std::to_string(size);
        QVERIFY(AcceptObjective(*p_, form).ok());
        w_->render();
    }

    // A recommendation of `included` people (and `byHand` more placed by hand) into `teams`
    // teams of `size`, for a board opened without the main window.
    void recommendOnly(int included, int teams, int size, int byHand) {
        p_ = std::make_unique<Primary>();
        test::PrepareRecommendation(*p_, spath("Board.qcp"), included, teams, size, byHand);
        QVERIFY(Recommend(*p_).ok());
    }

    QAction* action(const char* name) { return Child<QAction>(w_.get(), name); }
    QString results() { return Child<QPlainTextEdit>(w_.get(), "txtResults")->toPlainText(); }
    int listed() { return Child<QListView>(w_.get(), "lstInclude")->model()->rowCount(); }

    // The lines the results box marks as placed by hand.
    QStringList markedResults() {
        QStringList lines;
        for (const auto& mark : Child<QPlainTextEdit>(w_.get(), "txtResults")->extraSelections())
            lines << mark.cursor.block().text();
        return lines;
    }

    void recommendAll() {
        Child<QPushButton>(w_.get(), "cmdSelectAll")->click();
        Child<QPushButton>(w_.get(), "cmdCalculate")->click();
        QVERIFY(!results().isEmpty());
    }

    // A card dragged with the mouse from one point of the board to another.
    static void dragBetween(TeamBoardView* view, QPoint start, QPoint end) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    }
    static void drag(TeamBoardView* view, BoardSpot from, BoardSpot to) {
        view->ensureVisible(from);
        const QPoint start = view->spotRect(from).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        view->ensureVisible(to);
        const QPoint end = view->spotRect(to).center();
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    }

private slots:
    void init() { folder_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        w_.reset();
        editor_.reset();
        p_.reset();
        folder_.reset();
    }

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
            QWidget* viewport = view->viewport();
            const auto drag = [&](BoardSpot from, BoardSpot to) {
                view->ensureVisible(from);
                const QPoint start = view->spotRect(from).center();
                QTest::mousePress(viewport, Qt::LeftButton, {}, start);
                view->ensureVisible(to);
                const QPoint end = view->spotRect(to).center();
                QTest::mouseMove(viewport, end);
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
            };
            const TeamBoard& b = window->board();
            const int a = b.At(0, 0);
            const int c = b.At(1, 1);
            drag({0, 0}, {1, 1});
            QCOMPARE(b.At(1, 1), a);
            QCOMPARE(b.At(0, 0), c);
            const int out = b.At(2, 0);
            drag({2, 0}, {b.NotPlacedColumn(), static_cast<int>(b.NotPlaced().size())});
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
            drag(view, {0, 0}, {1, 1});
            drag(view, {2, 0}, {column, 0}); // onto a card of the column: it joins the column
            QCOMPARE(b.At(2, 0), -1);
            broughtIn = b.NotPlaced().front();
            in = b.Record(broughtIn);
            drag(view, {column, 0}, {2, 0});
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

    // A card dropped on a column's heading or free space moves there: "Not placed" takes it
    // at its end wherever it lands, a team into its first empty place.
    void aCardDroppedOnAHeadingOrFreeSpaceMovesThere() {
        recommendOnly(30, 4, 5, 0);
        TeamBoardWindow window(*p_, nullptr);
        window.resize(1400, 800);
        window.show();
        TeamBoardView* view = window.picBoard;
        const TeamBoard& b = window.board();
        const int column = b.NotPlacedColumn();
        const std::size_t waiting = b.NotPlaced().size();
        QVERIFY(waiting >= 3);

        const int first = b.At(0, 1);
        dragBetween(view, view->spotRect({0, 1}).center(), view->headerRect(column).center());
        QCOMPARE(b.At(0, 1), -1);
        QCOMPARE(b.NotPlaced().back(), first);

        const int second = b.At(1, 0);
        const int front = b.NotPlaced().front();
        drag(view, {1, 0}, {column, 0}); // onto a card of the column: no swap
        QCOMPARE(b.At(1, 0), -1);
        QCOMPARE(b.NotPlaced().front(), front);
        QCOMPARE(b.NotPlaced().back(), second);

        dragBetween(view, view->spotRect({column, 0}).center(), view->headerRect(0).center());
        QCOMPARE(b.At(0, 1), front);
        // Below a team's last place.
        const int next = b.NotPlaced().front();
        view->ensureVisible({1, b.Slots() - 1});
        const QPoint below = view->spotRect({1, b.Slots() - 1}).bottomLeft() + QPoint(10, 5);
        QCOMPARE(view->columnAt(below), std::optional<int>(1));
        QVERIFY(!view->spotAt(below));
        dragBetween(view, view->spotRect({column, 0}).center(), below);
        QCOMPARE(b.At(1, 0), next);
        QCOMPARE(b.NotPlaced().size(), waiting + 0);
        window.discard();
    }

    // A card held at the board's edge scrolls it; Esc cancels the drag, whether the board or
    // the window has the key, and closes nothing.
    void aCardHeldAtTheEdgeScrollsAndEscCancelsTheDrag() {
        recommendOnly(60, 4, 5, 0);
        TeamBoardWindow window(*p_, nullptr);
        window.resize(900, 500);
        window.show();
        TeamBoardView* view = window.picBoard;
        QWidget* viewport = view->viewport();
        QScrollBar* down = view->verticalScrollBar();
        QVERIFY(down->maximum() > 0);
        QCOMPARE(down->value(), 0);

        for (const bool toTheWindow : {false, true}) {
            down->setValue(0);
            const QPoint start = view->spotRect({0, 0}).center();
            QTest::mousePress(viewport, Qt::LeftButton, {}, start);
            QTest::mouseMove(viewport, QPoint(start.x(), viewport->height() - 2));
            QVERIFY(view->autoScrolling());
            QTRY_VERIFY(down->value() > 3 * view->spotRect({0, 0}).height());
            if (toTheWindow) {
                window.cmdUndo->setFocus(); // Esc reaches the window, as from a button
                QTest::keyClick(&window, Qt::Key_Escape);
            } else {
                QTest::keyClick(view, Qt::Key_Escape);
            }
            QVERIFY(!view->draggedSpot());
            QVERIFY(!view->autoScrolling());
            QVERIFY(window.isVisible());
            const int stopped = down->value();
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(start.x(), 10));
            QCOMPARE(down->value(), stopped);
            QVERIFY(!window.board().Changed());
        }
        // Away from the edge it stops.
        const QPoint start = view->spotRect({1, 0}).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, QPoint(start.x(), viewport->height() - 2));
        QVERIFY(view->autoScrolling());
        QTest::mouseMove(viewport, QPoint(start.x(), viewport->height() / 2));
        QVERIFY(!view->autoScrolling());
        QVERIFY(view->cancelDrag());
        window.discard();
    }

    // The keys of a list move the card cursor: Home and End within the column, Page Up and
    // Down by a screen, Ctrl+Home and Ctrl+End to the board's first and last place.
    void theKeysOfAListMoveTheCardCursor() {
        recommendOnly(60, 4, 5, 0);
        TeamBoardWindow window(*p_, nullptr);
        window.resize(900, 500);
        window.show();
        TeamBoardView* view = window.picBoard;
        const TeamBoard& b = window.board();
        const int column = b.NotPlacedColumn();
        const int last = static_cast<int>(b.NotPlaced().size()); // the column's end
        view->setFocus();
        QCOMPARE(view->focusSpot(), (BoardSpot{0, 0}));
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(view->focusSpot(), (BoardSpot{0, b.Slots() - 1}));
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(view->focusSpot(), (BoardSpot{0, 0}));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->focusSpot(), (BoardSpot{column, last}));
        QVERIFY(view->viewport()->rect().contains(view->spotRect(view->focusSpot())));
        QTest::keyClick(view, Qt::Key_PageUp);
        const int page = last - view->focusSpot().Slot;
        QVERIFY(page > 1);
        QCOMPARE(view->focusSpot().Team, column);
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(view->focusSpot().Slot, std::max(0, last - 2 * page));
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(view->focusSpot().Slot, std::max(0, last - 2 * page) + page);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(view->focusSpot(), (BoardSpot{0, 0}));
        QVERIFY(view->viewport()->rect().contains(view->spotRect({0, 0})));
        window.discard();
    }

    // With 25 teams the columns wrap into rows, so that a screen shows most teams whole,
    // and a heading cut short shows whole in its tooltip.
    void aScreenShowsMostOfTwentyFiveTeams() {
        recommendOnly(115, 25, 5, 10);
        TeamBoardWindow window(*p_, nullptr);
        QFont font = window.font();
        font.setPixelSize(13);
        window.setFont(font);
        window.resize(1600, 1000);
        window.show();
        TeamBoardView* view = window.picBoard;
        QVERIFY(view->teamsPerRow() > 1);
        int whole = 0;
        for (int t = 0; t < 25; ++t)
            if (view->viewport()->rect().contains(view->spotRect({t, 4})) &&
                view->viewport()->rect().contains(view->headerRect(t)))
                ++whole;
        QVERIFY2(whole > 12, qPrintable(QString::number(whole)));
        QVERIFY(view->viewport()->rect().contains(view->headerRect(25)));

        // A heading's tooltip holds all its lines, the positions a team holds whole.
        const TeamBoard& b = window.board();
        int team = 0;
        while (team < 25 && b.Held(team).size() < 2)
            ++team;
        QVERIFY(team < 25);
        QHelpEvent help(QEvent::ToolTip, view->headerRect(team).center(),
                        view->viewport()->mapToGlobal(view->headerRect(team).center()));
        QApplication::sendEvent(view->viewport(), &help);
        QStringList held;
        for (const std::string& name : b.Held(team))
            held << QString::fromStdString(name);
        QVERIFY2(QToolTip::text().contains(QStringLiteral("Holds: ") + held.join(", ")),
                 qPrintable(QToolTip::text()));
        QVERIFY(QToolTip::text().startsWith(QStringLiteral("Team %1\n").arg(team + 1)));
        QToolTip::hideText();
        window.discard();
    }

    // Every button has an access key of its own.
    void everyButtonHasAnAccessKeyOfItsOwn() {
        recommendOnly(30, 4, 5, 0);
        TeamBoardWindow window(*p_, nullptr);
        QSet<QChar> keys;
        const QList<QPushButton*> buttons = window.findChildren<QPushButton*>();
        QVERIFY(buttons.size() >= 6);
        for (const QPushButton* button : buttons) {
            const qsizetype at = button->text().indexOf(QLatin1Char('&'));
            QVERIFY2(at >= 0 && at + 1 < button->text().size(), qPrintable(button->text()));
            const QChar key = button->text().at(at + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(button->text()));
            keys.insert(key);
        }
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

QTEST_MAIN(TeamBoardWindowTest)
#include "TeamBoardWindowTest.moc"
