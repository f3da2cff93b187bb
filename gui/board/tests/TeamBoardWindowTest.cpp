// The team board's window opened on its own over a recommendation: how cards move with
// the mouse and the keys, and what a screen of many teams shows. Its commands in the main
// window (OK, Cancel, closing) are tested there, in gui/main/tests.

#include "gui/board/TeamBoardWindow.h"
#include "board/TeamBoard.h"
#include "gui/board/TeamBoardView.h"
#include "gui/board/tests/CardDrag.h"
#include "rules/PersonNames.h"
#include "rules/RuleText.h"
#include "rules/TeamMembers.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Teams.h"

#include "ScriptedDialogs.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <optional>
#include <string>

using namespace qc;
using namespace qc::ui;
using qc::test::DragCard;

class TeamBoardWindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_; // a fresh one for each test
    std::unique_ptr<Primary> p_;
    std::unique_ptr<TeamBoardWindow> board_;

    std::string spath(const char* name) const {
        return folder_->filePath(QString::fromLatin1(name)).toStdString();
    }

    // A recommendation of `included` people (and `byHand` more placed by hand) into `teams`
    // teams of `size`, for a board opened without the main window.
    void recommendOnly(int included, int teams, int size, int byHand) {
        p_ = std::make_unique<Primary>();
        test::PrepareRecommendation(*p_, spath("Board.qcp"), included, teams, size, byHand);
        QVERIFY(Recommend(*p_).ok());
    }

    // The board's window over a recommendation of `included` people into `teams` teams of
    // five, shown at `size`.
    TeamBoardWindow& showBoard(int included, int teams, QSize size) {
        recommendOnly(included, teams, 5, 0);
        board_ = std::make_unique<TeamBoardWindow>(*p_, nullptr);
        board_->resize(size);
        board_->show();
        return *board_;
    }

    // A card dragged with the mouse from one point of the board to another.
    static void dragBetween(TeamBoardView* view, QPoint start, QPoint end) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
        QTest::mouseMove(view->viewport(), end);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
    }

private slots:
    void init() { folder_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        board_.reset();
        p_.reset();
        folder_.reset();
    }

    // A card dropped on a column's heading or free space moves there: "Not placed" takes it
    // at its end wherever it lands, a team into its first empty place.
    void aCardDroppedOnAHeadingOrFreeSpaceMovesThere() {
        TeamBoardWindow& window = showBoard(30, 4, {1400, 800});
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
        DragCard(view, {1, 0}, {column, 0}); // onto a card of the column: no swap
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
        TeamBoardWindow& window = showBoard(60, 4, {900, 500});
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
        TeamBoardWindow& window = showBoard(60, 4, {900, 500});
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

    // Rules the teams break: each team's header says which, in red, the count stands beside
    // the gain, and a move that breaks one more is made and told on the window, no box.
    void theHeadersAndTheCountTellTheBrokenRules() {
        recommendOnly(30, 4, 5, 0);
        // Planted after the recommendation, which keeps every rule: the first two of team 1
        // kept apart.
        const TeamMembers members = MembersOf(p_->Teams, p_->Pool.ProfileTable);
        const int first = members[0][0];
        const int second = members[0][1];
        const int third = members[1][0];
        p_->Rules.Rules = {{RuleKind::Apart, {first, second}},
                           {RuleKind::Together, {first, third}}};
        const PersonNames names(p_->Pool.ProfileTable);
        test::ScriptedDialogs dialogs; // no box is to come
        board_ = std::make_unique<TeamBoardWindow>(*p_, nullptr);
        TeamBoardWindow& window = *board_;
        window.resize(1400, 800);
        window.show();
        TeamBoardView* view = window.picBoard;
        const TeamBoard& b = window.board();
        QCOMPARE(b.BrokenCount(), 2);
        QVERIFY(window.lblBrokenRules->isVisible());
        QCOMPARE(window.lblBrokenRules->text(), QStringLiteral("Broken rules: 2"));
        QVERIFY(window.lblBrokenRules->styleSheet().contains(AlertInk().name()));
        QCOMPARE(window.lblBoardStatus->text(), QString());

        const QStringList header = view->headerLines(0);
        const QString breaks =
            QStringLiteral("Breaks: ") +
            QString::fromStdString(
                RuleClause(RuleKind::Apart, std::vector<int>{first, second}, names)) +
            QStringLiteral(" / ") +
            QString::fromStdString(
                RuleClause(RuleKind::Together, std::vector<int>{first, third}, names));
        QCOMPARE(header.constLast(), breaks);
        QCOMPARE(view->headerInk(0, static_cast<int>(header.size()) - 1), AlertInk());
        QVERIFY(view->headerInk(0, 0) != AlertInk());
        // A team that breaks none has the line empty, and its tooltip leaves it out.
        QCOMPARE(view->headerLines(3).constLast(), QString());
        // The header is high enough for every line.
        QVERIFY(view->headerRect(0).height() >=
                static_cast<int>(header.size()) * view->fontMetrics().lineSpacing());

        // The second of team 1 swapped with the first of team 2: apart kept, together kept.
        emit view->moveRequested({0, 1}, {1, 0});
        QCOMPARE(b.BrokenCount(), 0);
        QCOMPARE(window.lblBrokenRules->text(), QStringLiteral("Broken rules: 0"));
        QVERIFY(!window.lblBrokenRules->styleSheet().contains(AlertInk().name()));
        QCOMPARE(view->headerLines(0).constLast(), QString());
        QCOMPARE(window.lblBoardStatus->text(), QString());
        // Undone, both are broken anew, and the line says so.
        window.cmdUndo->click();
        QCOMPARE(window.lblBrokenRules->text(), QStringLiteral("Broken rules: 2"));
        QCOMPARE(window.lblBoardStatus->text(), QString::fromStdString(b.NewlyBrokenText()));
        QVERIFY(window.lblBoardStatus->text().startsWith(QStringLiteral("Newly broken: ")));
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        window.discard();
    }

    // A pool without rules shows no count and no line for them.
    void withoutRulesNothingIsSaidOfThem() {
        recommendOnly(30, 4, 5, 0);
        TeamBoardWindow window(*p_, nullptr);
        window.show();
        QVERIFY(!window.lblBrokenRules->isVisible());
        QCOMPARE(window.picBoard->headerLines(0).size(), window.board().HasStructure() ? 4 : 2);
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
};

QTEST_MAIN(TeamBoardWindowTest)
#include "TeamBoardWindowTest.moc"
