/*
 * Checks that after a calculation with two people placed by hand and two recommended, the main
 * window's results box flags only the team with a negative expected gain. It tints that team's
 * heading, makes it bold and gives it a tooltip of its own, while the extra selections still mark
 * only the hand-placed names. init writes a four-person pool into a temporary folder, builds
 * Primary, ProfileEditor and MainWindow over it in that order and sets an objective of two teams
 * of two. cleanup destroys them in reverse order.
 */
#include "editors/ProfileEditor.h"
#include "gui/main/MainWindow.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Pools.h"

#include "Child.h"
#include "ScriptedDialogs.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolTip>

#include <memory>

using namespace qc;
using namespace qc::ui;
using qc::test::Child;

namespace {

// Everyone holds attribute 0 strongly; Ames and Berg welcome it in others, Cole and Dahl
// mind it a little, so that the two of them together can expect less than chance.
std::vector<ProfileRecord> WelcomingAndMinding() {
    std::vector<ProfileRecord> people = {test::Person("Ames"), test::Person("Berg"),
                                         test::Person("Cole"), test::Person("Dahl")};
    for (std::size_t k = 0; k < people.size(); ++k) {
        people[k].OwnLevels[0] = 3;
        // k < 2 picks Ames and Berg, who welcome attribute 0 at 3; Cole and Dahl mind it at -1.
        people[k].CompatLevels[0] = k < 2 ? 3 : -1;
    }
    return people;
}

} // namespace

// The results box marks a team below chance on its heading, apart from the marks of the
// people placed by hand, and its tooltip there says why.
class ResultsGainsWindowTest : public QObject {
    Q_OBJECT

    QPlainTextEdit* results() { return Child<QPlainTextEdit>(w_.get(), "txtResults"); }

    // Returns the first block whose whole text equals `text`, or an invalid QTextBlock when none
    // does.
    QTextBlock line(const QString& text) {
        for (QTextBlock block = results()->document()->begin(); block.isValid();
             block = block.next())
            if (block.text() == text)
                return block;
        return {};
    }

    // Hovers in effect: it sends a ToolTip help event to the viewport at the centre of the block's
    // first cursor position, reads what QToolTip shows, then hides it so the next probe starts
    // clear.
    QString tooltipAt(const QTextBlock& block) {
        QTextCursor cursor(block);
        const QPoint at = results()->cursorRect(cursor).center();
        QHelpEvent help(QEvent::ToolTip, at, results()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(results()->viewport(), &help);
        const QString text = QToolTip::text();
        QToolTip::hideText();
        return text;
    }

private slots:
    void init() {
        QVERIFY(folder_.isValid());
        const std::string pool = folder_.filePath(QStringLiteral("Pool.qcp")).toStdString();
        test::WritePool(pool, WelcomingAndMinding());
        p_ = std::make_unique<Primary>();
        p_->Pool.PoolPath = pool;
        // Built before the window, whose constructor takes both *p_ and *editor_.
        editor_ = std::make_unique<ProfileEditor>(p_->Pool, p_->Editors, PoolReloader(*p_));
        w_ = std::make_unique<MainWindow>(*p_, *editor_);
        QVERIFY(w_->takePreparationFailure());
        // Two teams of two hold exactly the four people, so once Cole and Dahl fill team 2, team 1
        // is left for Ames and Berg.
        Objective two;
        two.OnePerson = false;
        two.Multiple = true;
        two.Everyone = false;
        two.Some = true;
        two.SomeAmountTeamsDesired = 2;
        two.SomePeoplePerTeam = 2;
        QVERIFY(AcceptObjective(*p_, two));
        w_->render();
        w_->show();
        // Waiting for exposure makes sure the viewport is on screen before tooltipAt maps
        // positions to global coordinates.
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    // The reverse of construction: the window goes before the editor, and both before the Primary
    // they were built over.
    void cleanup() {
        w_.reset();
        editor_.reset();
        p_.reset();
    }

    void aTeamBelowChanceIsMarkedOnItsHeadingWithItsReason() {
        test::ScriptedDialogs dialogs;
        // Cole and Dahl by hand into team 2, then Ames and Berg recommended into team 1.
        QAbstractItemModel* list = Child<QListView>(w_.get(), "lstInclude")->model();
        QCOMPARE(list->rowCount(), 4);
        list->setData(list->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        list->setData(list->index(3, 0), Qt::Checked, Qt::CheckStateRole);
        // Index 1 is the second team, matching the "Team 2" heading checked below.
        Child<QComboBox>(w_.get(), "cboTeamForSelected")->setCurrentIndex(1);
        Child<QPushButton>(w_.get(), "cmdPlace")->click();
        // Placing by hand alone shows no gains yet.
        QVERIFY(!results()->toPlainText().contains(QStringLiteral("expected gain")));
        Child<QPushButton>(w_.get(), "cmdSelectAll")->click();
        Child<QPushButton>(w_.get(), "cmdCalculate")->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));

        const QString shown = results()->toPlainText();
        QVERIFY2(shown.startsWith(QStringLiteral("Expected gain of the teams: ")),
                 qPrintable(shown));
        QTextBlock first, second;
        for (QTextBlock block = results()->document()->begin(); block.isValid();
             block = block.next()) {
            // The sign after "expected gain" tells the headings apart: Ames and Berg, who welcome
            // each other's attribute, gain; Cole and Dahl lose.
            if (block.text().startsWith(QStringLiteral("Team 1: expected gain +")))
                first = block;
            if (block.text().startsWith(QStringLiteral("Team 2: expected gain -")))
                second = block;
        }
        QVERIFY2(first.isValid() && second.isValid(), qPrintable(shown));
        QVERIFY(second.text().endsWith(QStringLiteral(", below chance")));
        QVERIFY(!first.text().contains(QStringLiteral("below chance")));

        // Tinted and in bold, the heading below chance alone.
        QVERIFY(second.blockFormat().background().style() != Qt::NoBrush);
        QTextCursor inSecond(second);
        // charFormat() gives the format of the character before the cursor, so at the end of the
        // block it reads the heading's last letter.
        inSecond.movePosition(QTextCursor::EndOfBlock);
        QCOMPARE(inSecond.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(first.blockFormat().background().style(), Qt::NoBrush);
        QTextCursor inFirst(first);
        inFirst.movePosition(QTextCursor::EndOfBlock);
        QVERIFY(inFirst.charFormat().fontWeight() != int(QFont::Bold));

        // The hand marks stay the hand-placed people's alone.
        QStringList marked;
        // Each mark's cursor sits in an indented name line, such as "\tCole".
        for (const auto& mark : results()->extraSelections())
            marked << mark.cursor.block().text();
        QCOMPARE(marked, (QStringList{QStringLiteral("\tCole"), QStringLiteral("\tDahl")}));

        QVERIFY(tooltipAt(second).startsWith(QStringLiteral("Below chance: this team's")));
        const QString elsewhere = tooltipAt(line(QStringLiteral("\tAmes")));
        QVERIFY2(!elsewhere.startsWith(QStringLiteral("Below chance")), qPrintable(elsewhere));
        // Any line other than a below-chance heading falls back to the widget's general toolTip().
        QCOMPARE(elsewhere, results()->toolTip());

        // Reading the pool again leaves no teams, and nothing marked.
        Child<QPushButton>(w_.get(), "cmdReset")->click();
        // After the reset no block keeps a tint, and the first line's tooltip is the general one
        // again.
        QVERIFY(!results()->toPlainText().contains(QStringLiteral("expected gain")));
        for (QTextBlock block = results()->document()->begin(); block.isValid();
             block = block.next())
            QCOMPARE(block.blockFormat().background().style(), Qt::NoBrush);
        QVERIFY(tooltipAt(results()->document()->begin()) == results()->toolTip());
    }

private:
    // Declared first, so it is destroyed after the others, and the pool path in p_ stays valid
    // while they exist.
    QTemporaryDir folder_;
    std::unique_ptr<Primary> p_;
    std::unique_ptr<ProfileEditor> editor_;
    std::unique_ptr<MainWindow> w_;
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ResultsGainsWindowTest)
#include "ResultsGainsWindowTest.moc"
