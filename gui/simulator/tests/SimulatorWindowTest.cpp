/*
 * Tests the simulator window from the outside: each slot fills a small Primary, opens a
 * SimulatorWindow on it, presses its controls by object name and compares what the window shows
 * with the simulation core run directly on the same input and seed. A fixed seed makes a run's
 * outcome repeatable, so a report or log line from RunSimulation must match the window's exactly.
 * Tests that need a run known to be still going swap in a runner from Held, which reports a chosen
 * step count and spins until Stop. Tests set the seed and runner before pressing Start.
 * ScriptedDialogs answers the message boxes and file dialogs a test expects, and dialogs.done()
 * confirms each expected one appeared.
 */
#include "gui/simulator/SimulatorWindow.h"
#include "gui/simulator/GainChartWindow.h"
#include "gui/toolkit/Widgets.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/Selection.h"
#include "simulator/GainChart.h"
#include "simulator/ReportTable.h"
#include "support/Pools.h"

#include "Child.h"
#include "ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtCharts/QChartView>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace qc;
using namespace qc::ui;
using qc::test::Child;

namespace {

// Long enough for a debug build with sanitizers on a busy machine; a run of the small
// grids here takes a fraction of a second.
constexpr int RunTimeOutMs = 60000;

// Three people in two teams of two: a pair and one alone, with every attribute defined
// (or none, when `defined` is false). One name is outside ASCII so that the saved log's
// encoding shows.
void FillPairAndOneAlone(Primary& p, bool defined = true) {
    // Two teams of two give a 2 by 2 grid; three people fill three of its four slots, so slot (1,
    // 1) stays empty.
    p.Teams.TeamCount = 2;
    p.Teams.TeamSize = 2;
    // Inside this void helper a failed QVERIFY returns from the helper only, but the failure is
    // still recorded against the running test.
    QVERIFY(p.Teams.TeamGrid.Reset(2, 2).ok());
    for (int a = 0; a < AttributeCount; ++a) {
        AttributeRecord& attribute = p.Pool.AttributeTable[a];
        // With defined false every attribute is named UNDEFINED;
        // noDefinedAttributeIsToldAndTheWindowGoesBackToIdle relies on this to get the window's
        // inform message.
        attribute.Name.Store(defined ? "A" + std::to_string(a) : std::string("UNDEFINED"));
        // The modulo terms vary attributes against each other; Occurrence, for example, cycles 1,
        // 2, 3, 1 for a = 0..3, since a % 4 of 3 folds to 0 under % 3.
        attribute.GeneralImportance = 1 + a % 3;
        attribute.InterpersonalRelevance = 1 + a % 2;
        attribute.RelevanceBySelf = 2;
        attribute.Occurrence = 1 + a % 4 % 3;
    }
    // The first name's UTF-8 bytes are searched for in the saved log file by
    // saveLogAsWritesTheTextOrTellsWhy.
    const char* names[] = {"\xC3\x84mes", "Berg", "Cole"};
    // Slots (0, 0) and (0, 1) make team 0 the pair; (1, 0) leaves the third person alone in team
    // 1.
    const std::pair<int, int> places[] = {{0, 0}, {0, 1}, {1, 0}};
    for (int k = 0; k < 3; ++k) {
        ProfileRecord person = test::Person(names[k], "", "Clerk");
        for (int a = 0; a < AttributeCount; ++a) {
            // OwnLevels stay in 0..3 and CompatLevels in -3..3; for k = 0 the product is 0, so
            // every compat level of the first person is -3.
            person.OwnLevels[a] = static_cast<std::int16_t>((a + k) % 4);
            person.CompatLevels[a] = static_cast<std::int16_t>((a * k) % 7 - 3);
        }
        // Each person is both placed in the grid and listed as a participant, so the placement and
        // the participant list agree.
        p.Teams.TeamGrid.At(places[k].first, places[k].second) = person;
        p.Teams.ParticipantList.push_back(person);
    }
    // One position, Clerk, matching the third argument every person here is made with.
    p.Pool.PositionList.resize(1);
    p.Pool.PositionList[0].Store("Clerk");
    PositionAverages averages(1);
    for (int a = 0; a < AttributeCount; ++a)
        averages[0][a] = static_cast<std::int16_t>(a % 7 - 3);
    p.PositionAverages = averages;
}

// A run that sets the step count it is given and then waits for Stop, as a long run
// would, so that a test can act on a run it knows is still going.
struct HeldRun {
    // Written by the test before Start and read by the worker, so it needs no atomic.
    std::uint64_t steps = 0;
    // Set by the worker once the runner is entered; tests wait on it before pressing Stop so the
    // window is surely mid-run.
    std::atomic<bool> entered{false};
    // Set by the worker once it has seen StopRequested, proving the window passed the stop on and
    // the worker ended.
    std::atomic<bool> sawStop{false};
};

// The lambda keeps its own copy of the shared_ptr, so the HeldRun stays alive for as long as the
// worker may still touch it.
SimulatorWindow::Runner Held(const std::shared_ptr<HeldRun>& held) {
    return [held](const SimulationInput&, std::uint64_t, SimulationControl& control) {
        // The window polls control.Steps on its timer, so the bar and tooltip show this count
        // while the runner waits.
        control.Steps = held->steps;
        held->entered = true;
        // Without a stop request this loop never ends; every test using Held presses Stop or
        // closes the window.
        while (!control.StopRequested)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        held->sawStop = true;
        // An empty result, which the window's handling of a stopped run must not put on display.
        return SimulationResult{};
    };
}

// The report the core gives for this input and seed, produced without the window for comparison.
std::string CoreReport(const SimulationInput& input, std::uint64_t seed) {
    SimulationControl control;
    return SimulationReport(input, RunSimulation(input, seed, control));
}

// Turns each CRLF into LF so core text compares with the plain text the window's text edit
// returns.
QString Shown(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The report pane's whole text, found by its object name.
QString ReportOf(SimulatorWindow& w) {
    return Child<QPlainTextEdit>(&w, "txtReport")->toPlainText();
}

// Rows in the log view's model, one per log line.
int LogRows(SimulatorWindow& w) {
    return Child<QListView>(&w, "rtfLog")->model()->rowCount();
}

// Runs to the end with the given seed.
bool RunThrough(SimulatorWindow& w, std::uint64_t seed) {
    w.setSeed(seed);
    Child<QPushButton>(&w, "cmdStart")->click();
    // qWaitFor keeps processing events, so the window's timer can poll the worker and finish the
    // run; false only on time-out.
    return QTest::qWaitFor([&] { return !w.running(); }, RunTimeOutMs);
}

// The idle state the header gives for idle(): Start on, Stop off, and no override cursor left
// behind.
void VerifyIdle(SimulatorWindow& w) {
    QVERIFY(Child<QPushButton>(&w, "cmdStart")->isEnabled());
    QVERIFY(!Child<QPushButton>(&w, "cmdStop")->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

} // namespace

// Every slot builds its own Primary and window; dir_ is one temporary folder for pools, logs and
// charts, removed when the test object goes.
class SimulatorWindowTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    // Checks the window's names, size limits, designed geometry and the controls' enabled states
    // before any run.
    void opensIdleWithItsControlsInPlace() {
        test::ScriptedDialogs dialogs;
        Primary p;
        FillPairAndOneAlone(p);
        SimulatorWindow w(p, nullptr);
        // The object name is frmSimulator2, as the header's class comment gives it.
        QCOMPARE(w.objectName(), QStringLiteral("frmSimulator2"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Simulator"));
        // It opens wide enough for the report's headings (window_captions_test sees them
        // whole); at its smallest, its designed size, every control is in its designed place.
        QCOMPARE(w.minimumSize(), QSize(777, 585));
        QVERIFY(w.width() >= 777);
        QCOMPARE(w.height(), 585);
        // Resizing to the minimum and laying out now puts every control in its designed place
        // before the geometry checks.
        w.resize(w.minimumSize());
        LayOutNow(&w);
        QVERIFY(w.isModal());
        QVERIFY(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

        QCOMPARE(Child<QGroupBox>(&w, "fraReport")->title(), QStringLiteral("Report"));
        QCOMPARE(Child<QGroupBox>(&w, "fraReport")->geometry(), QRect(8, 8, 761, 449));
        QCOMPARE(Child<QGroupBox>(&w, "fraLog")->title(),
                 QStringLiteral("Interactions and Attributes Required Log"));
        QCOMPARE(Child<QGroupBox>(&w, "fraLog")->geometry(), QRect(8, 464, 761, 81));
        auto* report = Child<QPlainTextEdit>(&w, "txtReport");
        QVERIFY(report->isReadOnly());
        QCOMPARE(report->geometry(), QRect(8, 16, 745, 393));
        // A member's figures stay on one line, each under its heading: the first heading
        // spans more than three stops and less than four, the other two more than one and
        // less than two.
        QCOMPARE(report->lineWrapMode(), QPlainTextEdit::NoWrap);
        // The headings are measured against the tab stop so that each one ends before the next
        // stop its column uses.
        const qreal stop = report->tabStopDistance();
        const QFontMetricsF metrics(report->font());
        const qreal name =
            metrics.horizontalAdvance(QStringLiteral("Last Name, First Name (Position)"));
        QVERIFY(3 * stop < name && name < 4 * stop);
        for (const QString& heading :
             {QStringLiteral("Quorumcraft Points"), QStringLiteral("Baseline Points")}) {
            const qreal width = metrics.horizontalAdvance(heading);
            QVERIFY2(stop < width && width < 2 * stop, qPrintable(heading));
        }
        QCOMPARE(Child<QListView>(&w, "rtfLog")->geometry(), QRect(8, 16, 745, 57));
        QVERIFY(Child<QListView>(&w, "rtfLog")->uniformItemSizes());
        QCOMPARE(Child<QProgressBar>(&w, "prgCompleted")->geometry(), QRect(168, 552, 145, 25));
        QVERIFY(!Child<QProgressBar>(&w, "prgCompleted")->isTextVisible());
        QCOMPARE(Child<QProgressBar>(&w, "prgCompleted")->toolTip(), QStringLiteral("0%"));

        // Name, caption with its mnemonic, and designed top-left corner of each 73 by 25 button.
        const struct {
            const char* name;
            const char* text;
            QPoint place;
        } buttons[] = {{"cmdChart", "C&hart", {600, 416}},
                       {"cmdCopy", "&Copy", {680, 416}},
                       {"cmdStart", "&Start", {8, 552}},
                       {"cmdStop", "St&op", {88, 552}},
                       {"cmdClose", "C&lose", {696, 552}}};
        for (const auto& b : buttons) {
            auto* button = Child<QPushButton>(&w, b.name);
            QCOMPARE(button->text(), QString::fromLatin1(b.text));
            QCOMPARE(button->pos(), b.place);
            QCOMPARE(button->size(), QSize(73, 25));
            // The caption must fit within the button's width in its own font.
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                     b.name);
        }
        // Copy as Table stands left of Chart, as wide as its caption needs.
        auto* table = Child<QPushButton>(&w, "cmdCopyTable");
        QCOMPARE(table->text(), QStringLiteral("Copy as &Table"));
        // right() is x + width - 1, so the button's last pixel is 592 and a 7-pixel gap separates
        // it from Chart at 600.
        QCOMPARE(table->geometry().right(), 600 - 7 - 1);
        QCOMPARE(table->y(), 416);
        QVERIFY(!table->isEnabled());
        // Start is the default button, so Enter starts a run.
        QVERIFY(Child<QPushButton>(&w, "cmdStart")->isDefault());
        QVERIFY(!Child<QPushButton>(&w, "cmdChart")->isEnabled());
        QVERIFY(ReportOf(w).isEmpty());
        QCOMPARE(LogRows(w), 0);
        QVERIFY(Child<QPushButton>(&w, "cmdStart")->isEnabled());
        QVERIFY(!Child<QPushButton>(&w, "cmdStop")->isEnabled());
    }

    // Runs the real core at seed 42 and checks report, log, progress bar, Copy, Copy as Table and
    // the log menu's Copy.
    void aFixedSeedShowsTheCoresReportAndLog() {
        test::ScriptedDialogs dialogs;
        Primary p;
        FillPairAndOneAlone(p);
        SimulatorWindow w(p, nullptr);
        w.setSeed(42);
        Child<QPushButton>(&w, "cmdStart")->click();
        // These hold straight after the click, before the worker ends: Start off, Stop on and the
        // busy cursor set.
        QVERIFY(!Child<QPushButton>(&w, "cmdStart")->isEnabled());
        QVERIFY(Child<QPushButton>(&w, "cmdStop")->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QVERIFY(QTest::qWaitFor([&] { return !w.running(); }, RunTimeOutMs));

        // The same seed on the same input gives the same result, so the core run here is what the
        // window should show.
        const SimulationInput input = SimulationInputOf(p);
        SimulationControl control;
        const SimulationResult core = RunSimulation(input, 42, control);
        QCOMPARE(ReportOf(w), Shown(SimulationReport(input, core)));
        QCOMPARE(static_cast<std::uint64_t>(LogRows(w)), core.Log.LineCount());
        QAbstractItemModel* log = Child<QListView>(&w, "rtfLog")->model();
        // The first, second and last rows are compared with the core's lines at those indices.
        for (int row : {0, 1, LogRows(w) - 1})
            QCOMPARE(log->index(row, 0).data().toString(),
                     QString::fromStdString(core.Log.Line(input, row)));
        auto* bar = Child<QProgressBar>(&w, "prgCompleted");
        // The bar's maximum equals ProgressMaximum, so for this small grid each step is one unit
        // of the bar.
        QCOMPARE(static_cast<std::uint64_t>(bar->maximum()), ProgressMaximum(w.input()));
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->toolTip(), QStringLiteral("100%"));
        VerifyIdle(w);
        // After a run completes the worker has been joined, not just left to end.
        QVERIFY(!w.hasWorker());

        Child<QPushButton>(&w, "cmdCopy")->click();
        QCOMPARE(QApplication::clipboard()->text(), ReportOf(w));
        // Copy as Table: a row each, for a spreadsheet.
        QVERIFY(Child<QPushButton>(&w, "cmdCopyTable")->isEnabled());
        Child<QPushButton>(&w, "cmdCopyTable")->click();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(SimulationReportTable(input, core)));
        // Row 0 comes before the members; row 1 has three tabs, so four cells, the first the label
        // of the person in slot (0, 0).
        const QStringList rows = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        QVERIFY(rows.size() > 2);
        QCOMPARE(rows.at(1).count(QLatin1Char('\t')), 3);
        QVERIFY(rows.at(1).startsWith(
            QString::fromStdString(PersonLabel(input.Teams.TeamGrid.At(0, 0)) + "\t")));

        // Copy in the log's menu takes the selected lines, in the log's order.
        auto* view = Child<QListView>(&w, "rtfLog");
        auto* copy = Child<QAction>(view, "mnuLogCopy");
        // Copy in the log menu is off while no line is selected.
        QVERIFY(!copy->isEnabled());
        view->selectionModel()->select(log->index(5, 0), QItemSelectionModel::Select);
        view->selectionModel()->select(log->index(2, 0), QItemSelectionModel::Select);
        QVERIFY(copy->isEnabled());
        copy->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(core.Log.Line(input, 2) + "\n" + core.Log.Line(input, 5)));
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    // The window and the command line play out the same teams with the same core: for one
    // seed the window shows exactly the report the tool prints.
    void theWindowShowsTheToolsReportForTheSameSeed() {
        test::ScriptedDialogs dialogs;
        const std::string pool = dir_.filePath(QStringLiteral("Same.qcp")).toStdString();
        std::vector<ProfileRecord> people;
        // Five people in three positions, written into a pool file the tool and the window both
        // read.
        const char* positions[] = {"Clerk", "Manager", "Clerk", "Driver", "Clerk"};
        for (int k = 0; k < 5; ++k) {
            ProfileRecord person = test::Person("P" + std::to_string(k), "", positions[k]);
            for (int a = 0; a < AttributeCount; ++a) {
                person.OwnLevels[a] = static_cast<std::int16_t>((a + 2 * k) % 4);
                person.CompatLevels[a] = static_cast<std::int16_t>((a * (k + 1)) % 7 - 3);
            }
            people.push_back(person);
        }
        test::WritePool(pool, people);

        // The tool as the user runs it.
        QProcess tool;
        // The tool simulates one team of three with seed 77; the window is set to the same
        // objective below.
        tool.start(QStringLiteral(QC_CLI_PATH),
                   {QStringLiteral("simulate"), QString::fromStdString(pool),
                    QStringLiteral("--objective"), QStringLiteral("team:3"),
                    QStringLiteral("--seed"), QStringLiteral("77")});
        QVERIFY2(tool.waitForFinished(RunTimeOutMs), qPrintable(tool.errorString()));
        QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
                 tool.readAllStandardError().constData());
        const QString printed = QString::fromUtf8(tool.readAllStandardOutput());

        Primary p;
        p.Pool.PoolPath = pool;
        QVERIFY(ReadPoolAfresh(p));
        // The objective team:3 as the Primary holds it: a single team of three, not one person.
        p.Setup.Objective.OnePerson = false;
        p.Setup.Objective.Single = true;
        p.Setup.Objective.OneTeamOf = 3;
        // Selecting everyone and then Recommend make the placement the window snapshots when it
        // opens.
        QVERIFY(SelectAll(p.Teams, p.Setup));
        QVERIFY(Recommend(p));
        SimulatorWindow w(p, nullptr);
        QVERIFY(RunThrough(w, 77));
        // The tool's output ends with a newline that the window's report does not carry.
        QCOMPARE(ReportOf(w) + QStringLiteral("\n"), printed);
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    // Copy with no report would only empty the clipboard: it waits for a report, and
    // keeps the one on display while a later run goes or after it is stopped.
    void copyIsEnabledOnlyWithAReport() {
        test::ScriptedDialogs dialogs;
        Primary p;
        FillPairAndOneAlone(p);
        SimulatorWindow w(p, nullptr);
        auto* copy = Child<QPushButton>(&w, "cmdCopy");
        QVERIFY(!copy->isEnabled());
        QApplication::clipboard()->setText(QStringLiteral("left over"));
        // Called directly on the disabled control: with no report the clipboard keeps its old
        // text.
        w.copyReport();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("left over"));

        auto held = std::make_shared<HeldRun>();
        w.setRunner(Held(held));
        Child<QPushButton>(&w, "cmdStart")->click();
        QTRY_VERIFY(held->entered);
        QVERIFY(!copy->isEnabled());
        // Stopping a run before any has completed leaves nothing to copy.
        Child<QPushButton>(&w, "cmdStop")->click();
        QVERIFY(!copy->isEnabled());

        // Back to the real core, so the next run completes and leaves a report.
        w.setRunner([](const SimulationInput& input, std::uint64_t seed,
                       SimulationControl& control) { return RunSimulation(input, seed, control); });
        QVERIFY(RunThrough(w, 4));
        QVERIFY(copy->isEnabled());
        // A new run leaves the previous report on display, so Copy stays enabled while it goes.
        Child<QPushButton>(&w, "cmdStart")->click();
        QVERIFY(copy->isEnabled());
        QVERIFY(QTest::qWaitFor([&] { return !w.running(); }, RunTimeOutMs));
        QVERIFY(copy->isEnabled());
        copy->click();
        QCOMPARE(QApplication::clipboard()->text(), ReportOf(w));
        QVERIFY(!ReportOf(w).isEmpty());
    }

    // Nearly all of a run's work is in the random placements: the bar must move through
    // them, not stand at the start and jump to the end with the member pass. With many
    // people placed the member pass holds many steps, yet it is over in a moment.
    void theBarMovesDuringTheBaseline() {
        test::ScriptedDialogs dialogs;
        Primary p;
        FillPairAndOneAlone(p);
        // 300 people in 30 teams of 10, all in play and all placed.
        const ProfileRecord someone = p.Teams.TeamGrid.At(0, 0);
        p.Teams.TeamCount = 30;
        p.Teams.TeamSize = 10;
        QVERIFY(p.Teams.TeamGrid.Reset(30, 10));
        // The participant list is rebuilt to match the new grid of 300.
        ClearParticipantList(p.Teams);
        for (int k = 0; k < 300; ++k) {
            ProfileRecord person = someone;
            person.FirstName.Store("N" + std::to_string(k));
            for (int a = 0; a < AttributeCount; ++a)
                person.OwnLevels[a] = static_cast<std::int16_t>((a + k) % 4);
            // Person k goes to team k / 10, slot k % 10; for example person 57 goes to team 5,
            // slot 7.
            p.Teams.TeamGrid.At(k / 10, k % 10) = person;
            AddParticipant(p.Teams, person);
        }
        SimulatorWindow w(p, nullptr);
        w.setSeed(6);
        auto* bar = Child<QProgressBar>(&w, "prgCompleted");
        Child<QPushButton>(&w, "cmdStart")->click();
        // Read straight after the click, once the window has set the bar's range for this input.
        const int maximum = bar->maximum();
        // Waits until the bar shows a tenth, or the run ends, whichever comes first.
        QVERIFY(QTest::qWaitFor([&] { return bar->value() >= maximum / 10 || !w.running(); },
                                RunTimeOutMs));
        // By then the bar must not be past half: it reached a tenth while the placements were
        // still running.
        QVERIFY2(bar->value() <= maximum / 2,
                 qPrintable(QStringLiteral("at %1 of %2").arg(bar->value()).arg(maximum)));
        // Fails if the run completed before the bar reached a tenth.
        QVERIFY(w.running());
        // Stops the long run so it does not go on past the test.
        Child<QPushButton>(&w, "cmdStop")->click();
    }

    // Each row places a number of people and holds the run at a share of the window's maximum.
    void theBarFollowsTheRunsSteps_data() {
        QTest::addColumn<int>("placed");
        QTest::addColumn<int>("percent");
        QTest::newRow("one placed, a quarter done") << 1 << 25;
        QTest::newRow("three placed, half done") << 3 << 50;
    }

    void theBarFollowsTheRunsSteps() {
        QFETCH(int, placed);
        QFETCH(int, percent);
        test::ScriptedDialogs dialogs;
        Primary p;
        FillPairAndOneAlone(p);
        // With one placed, the two other slots are emptied, which changes the maximum the window
        // computes.
        if (placed == 1) {
            p.Teams.TeamGrid.At(0, 1) = ProfileRecord{};
            p.Teams.TeamGrid.At(1, 0) = ProfileRecord{};
        }
        SimulatorWindow w(p, nullptr);
        const std::uint64_t maximum = ProgressMaximum(w.input());
        auto held = std::make_shared<HeldRun>();
        // The held step count; for example, a maximum of 200 and 25% give 50 steps.
        held->steps = maximum * percent / 100;
        w.setRunner(Held(held));
        Child<QPushButton>(&w, "cmdStart")->click();
        auto* bar = Child<QProgressBar>(&w, "prgCompleted");
        QCOMPARE(static_cast<std::uint64_t>(bar->maximum()), maximum);
        // QTRY waits until the window's timer has polled the worker and shown the held count.
        QTRY_COMPARE(static_cast<std::uint64_t>(bar->value()), held->steps);
        // The tooltip is the integer percentage, steps * 100 / maximum, rounded down.
        QCOMPARE(bar->toolTip(), QString::number(held->steps * 100 / maximum) + QLatin1Char('%'));
        Child<QPushButton>(&w, "cmdStop")->click();
    }

    // -1 holds the run on the placements' last step; 0 holds it on the member pass's first.
    void stopKeepsTheReportAndEmptiesTheLogOnceTheMemberPassBegan_data() {
        QTest::addColumn<int>("afterBaseline"); // steps past the placements' last
        QTest::addColumn<bool>("logKept");
        QTest::newRow("during the baseline") << -1 << true;
        QTest::newRow("in the member pass") << 0 << false;
    }

    void stopKeepsTheReportAndEmptiesTheLogOnceTheMemberPassBegan() {
        QFETCH(int, afterBaseline);
        QFETCH(bool, logKept);
        test::ScriptedDialogs dialogs;
        Primary p;
        FillPairAndOneAlone(p);
        SimulatorWindow w(p, nullptr);
        // A completed run first, so there is a report and a log that Stop might keep or clear.
        QVERIFY(RunThrough(w, 7));
        const QString report = ReportOf(w);
        const int rows = LogRows(w);
        QVERIFY(!report.isEmpty() && rows > 0);

        auto held = std::make_shared<HeldRun>();
        held->steps = BaselineSteps(w.input()) + afterBaseline;
        w.setRunner(Held(held));
        Child<QPushButton>(&w, "cmdStart")->click();
        QTRY_VERIFY(held->entered);
        // Stop returns the window to idle at once, even though the held worker may still be
        // ending.
        Child<QPushButton>(&w, "cmdStop")->click();
        QVERIFY(!w.running());
        VerifyIdle(w);
        // The bar and tooltip go back to zero after Stop.
        QCOMPARE(Child<QProgressBar>(&w, "prgCompleted")->value(), 0);
        QCOMPARE(Child<QProgressBar>(&w, "prgCompleted")->toolTip(), QStringLiteral("0%"));
        // The completed run's report stays; its log stays only if the run was stopped before the
        // member pass.
        QCOMPARE(ReportOf(w), report);
        QCOMPARE(LogRows(w), logKept ? rows : 0);

        // The next run waits for the stopped one to end; they never overlap.
        w.setRunner([](const SimulationInput& input, std::uint64_t seed,
                       SimulationControl& control) { return RunSimulation(input, seed, control); });
        QVERIFY(RunThrough(w, 8));
        // The held worker has seen the stop request and ended.
        QVERIFY(held->sawStop);
        // The report now on display is the one from seed 8.
        QCOMPARE(ReportOf(w), Shown(CoreReport(w.input(), 8)));
    }

    void closingMidRunEndsTheRunAndAFreshWindowIsEmpty_data() {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("Close") << false;
        QTest::newRow("close box") << true;
    }

    // Closing mid-run stops and joins the worker, restores the cursor, and a new window starts out
    // empty.
    void closingMidRunEndsTheRunAndAFreshWindowIsEmpty() {
        QFETCH(bool, closeBox);
        test::ScriptedDialogs dialogs;
        Primary p;
        FillPairAndOneAlone(p);
        {
            SimulatorWindow w(p, nullptr);
            // Shown, so that both ways of closing have something to hide.
            w.show();
            QVERIFY(RunThrough(w, 3));
            auto held = std::make_shared<HeldRun>();
            w.setRunner(Held(held));
            Child<QPushButton>(&w, "cmdStart")->click();
            QTRY_VERIFY(held->entered);
            // close() takes the close-box path; the other row clicks Close; both must stop the
            // run.
            if (closeBox)
                w.close();
            else
                Child<QPushButton>(&w, "cmdClose")->click();
            QVERIFY(!w.isVisible());
            QVERIFY(held->sawStop);
            QVERIFY(!w.hasWorker());
            QVERIFY(!QApplication::overrideCursor());
        }
        // A fresh window on the same Primary shows no report or log from the earlier one.
        SimulatorWindow fresh(p, nullptr);
        QVERIFY(ReportOf(fresh).isEmpty());
        QCOMPARE(LogRows(fresh), 0);
    }

    // With no attribute defined the run is refused with a message, and the window returns to idle.
    void noDefinedAttributeIsToldAndTheWindowGoesBackToIdle() {
        test::ScriptedDialogs dialogs;
        dialogs.expectInform(QStringLiteral("Define at least one attribute before simulating."));
        Primary p;
        FillPairAndOneAlone(p, false);
        SimulatorWindow w(p, nullptr);
        // RunThrough still returns true, since running() goes false once the message is given.
        QVERIFY(RunThrough(w, 1));
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        VerifyIdle(w);
        QCOMPARE(Child<QProgressBar>(&w, "prgCompleted")->value(), 0);
        QVERIFY(ReportOf(w).isEmpty());
        QCOMPARE(LogRows(w), 0);
    }

    // One save into the temporary folder, and one into a folder that does not exist.
    void saveLogAsWritesTheTextOrTellsWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("a new file") << QStringLiteral("Log.txt") << true;
        QTest::newRow("in a missing folder") << QStringLiteral("missing/Log.txt") << false;
    }

    void saveLogAsWritesTheTextOrTellsWhy() {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        Primary p;
        FillPairAndOneAlone(p);
        // A pool path inside dir_: the Save Log As dialog takes its folder and default name from
        // it.
        p.Pool.PoolPath =
            QFile::encodeName(dir_.filePath(QStringLiteral("Sales.qcp"))).toStdString();
        SimulatorWindow w(p, nullptr);
        auto* saveAs = Child<QAction>(&w, "mnuLogSaveAs");
        // Save Log As is off until a run has produced a log.
        QVERIFY(!saveAs->isEnabled());
        QVERIFY(RunThrough(w, 11));
        QVERIFY(saveAs->isEnabled());

        const QString path = dir_.filePath(name);
        const std::string target = QFile::encodeName(path).toStdString();
        SimulationControl control;
        // The core at seed 11 gives the log text the saved file must hold.
        const SimulationResult core = RunSimulation(w.input(), 11, control);
        // Created after the run, so only the save dialog and any failure message are expected.
        test::ScriptedDialogs dialogs;
        dialogs.expectSaveFile(path, QStringLiteral("Save Log As"));
        if (!saved)
            dialogs.expectInform(QString::fromStdString(
                SaveEventLog(w.input(), core.Log, target).error().Message()));
        saveAs->trigger();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        QCOMPARE(dialogs.lastRequest().filters, QStringList{QStringLiteral("Text File (*.txt)")});
        QCOMPARE(dialogs.lastRequest().defaultSuffix, QStringLiteral("txt"));
        // Beside the pool, named after it, wherever the program was started.
        QCOMPARE(dialogs.lastRequest().folder, dir_.path());
        // The default name is the pool's base name followed by Simulation Log.txt.
        QCOMPARE(dialogs.lastRequest().name, QStringLiteral("Sales Simulation Log.txt"));
        QFile file(path);
        QCOMPARE(file.exists(), saved);
        if (saved) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The file holds the log text with LF line ends, encoded as UTF-8.
            QCOMPARE(bytes, Shown(core.Log.Text(w.input())).toUtf8());
            QVERIFY(bytes.contains("\xC3\x84mes"));
        }
    }

    // Chart draws the report on display: none before the first run completes, and none
    // while a run may replace it; a stopped run leaves the last one, and its chart.
    void chartShowsTheGainsOfTheReportOnDisplay() {
        test::ScriptedDialogs dialogs;
        Primary p;
        FillPairAndOneAlone(p);
        SimulatorWindow w(p, nullptr);
        w.show();
        auto* chart = Child<QPushButton>(&w, "cmdChart");
        QVERIFY(!chart->isEnabled());
        QVERIFY(RunThrough(w, 42));
        QVERIFY(chart->isEnabled());

        auto held = std::make_shared<HeldRun>();
        w.setRunner(Held(held));
        Child<QPushButton>(&w, "cmdStart")->click();
        // Chart turns off as soon as Start is pressed, before the worker has even started.
        QVERIFY(!chart->isEnabled());
        QTRY_VERIFY(held->entered);
        Child<QPushButton>(&w, "cmdStop")->click();
        // After Stop the last completed report is on display again, so Chart comes back on.
        QVERIFY(chart->isEnabled());

        chart->click();
        GainChartWindow* shown = w.chartWindow();
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), QStringLiteral("frmGainChart"));
        QVERIFY(shown->isVisible());
        QVERIFY(!shown->isModal());
        SimulationControl control;
        const SimulationResult core = RunSimulation(w.input(), 42, control);
        // The chart's gains are those of the seed-42 run, not the held run's empty result.
        QVERIFY(shown->gains() == GainChartOf(w.input(), core));
        QCOMPARE(Child<QChartView>(shown, "chvGain")->chart()->title(),
                 QString::fromStdString(GainChartTitle(shown->gains())));
        const struct {
            const char* name;
            const char* text;
        } buttons[] = {{"cmdSaveAs", "&Save As..."}, {"cmdCopy", "&Copy"}, {"cmdClose", "C&lose"}};
        for (const auto& b : buttons)
            QCOMPARE(Child<QPushButton>(shown, b.name)->text(), QString::fromLatin1(b.text));

        // Asked again, the window shows the chart afresh rather than stacking another.
        chart->click();
        QTRY_COMPARE(w.findChildren<GainChartWindow*>().size(), 1);
        Child<QPushButton>(w.chartWindow(), "cmdClose")->click();
        // chartWindow() is a QPointer read, so it becomes null once the chart window is gone.
        QTRY_VERIFY(!w.chartWindow());
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
    }

    void chartSaveAsWritesThePictureOrTellsWhy_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("saved");
        QTest::newRow("a new PNG") << QStringLiteral("Gains.png") << true;
        QTest::newRow("in a missing folder") << QStringLiteral("missing/Gains.png") << false;
    }

    // Save As in the chart window writes a PNG beside the pool, or tells why it could not.
    void chartSaveAsWritesThePictureOrTellsWhy() {
        QFETCH(QString, name);
        QFETCH(bool, saved);
        Primary p;
        FillPairAndOneAlone(p);
        p.Pool.PoolPath =
            QFile::encodeName(dir_.filePath(QStringLiteral("Sales.qcp"))).toStdString();
        SimulatorWindow w(p, nullptr);
        w.show();
        QVERIFY(RunThrough(w, 5));
        Child<QPushButton>(&w, "cmdChart")->click();
        GainChartWindow* chart = w.chartWindow();
        QVERIFY(chart);

        const QString path = dir_.filePath(name);
        test::ScriptedDialogs dialogs;
        dialogs.expectSaveFile(path, QStringLiteral("Save Chart As"));
        // A missing folder is reported with the system's text for ENOENT after the target path.
        if (!saved)
            dialogs.expectInform(QStringLiteral("Could not save the chart to %1: %2")
                                     .arg(path, QString::fromLocal8Bit(std::strerror(ENOENT))));
        Child<QPushButton>(chart, "cmdSaveAs")->click();
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));
        // PNG comes first and is the default suffix; SVG is the other choice.
        QCOMPARE(dialogs.lastRequest().filters, (QStringList{QStringLiteral("PNG Image (*.png)"),
                                                             QStringLiteral("SVG Image (*.svg)")}));
        QCOMPARE(dialogs.lastRequest().defaultSuffix, QStringLiteral("png"));
        QCOMPARE(dialogs.lastRequest().folder, dir_.path());
        // The default name is the pool's base name followed by Gain Chart.png.
        QCOMPARE(dialogs.lastRequest().name, QStringLiteral("Sales Gain Chart.png"));
        QCOMPARE(QFile::exists(path), saved);
        if (saved) {
            // Drawn as large as the chart is on screen.
            const QImage picture(path);
            // A saved PNG has the chart view's size on screen.
            QCOMPARE(picture.size(), Child<QChartView>(chart, "chvGain")->size());
        }
    }

    // Ctrl+S opens Save Chart As, Ctrl+C copies the picture, and Escape closes only the chart
    // window.
    void theChartsKeysSaveCopyAndClose() {
        Primary p;
        FillPairAndOneAlone(p);
        SimulatorWindow w(p, nullptr);
        w.show();
        QVERIFY(RunThrough(w, 9));
        Child<QPushButton>(&w, "cmdChart")->click();
        GainChartWindow* chart = w.chartWindow();
        // Key clicks go to the active window, so the test waits until the chart window is active.
        QVERIFY(QTest::qWaitForWindowActive(chart));

        test::ScriptedDialogs dialogs;
        dialogs.expectSaveFile(QString(), QStringLiteral("Save Chart As"));
        QTest::keyClick(chart->windowHandle(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(dialogs.done(), qPrintable(dialogs.failures().join('\n')));

        // Emptied first, so the image read below must come from Ctrl+C.
        QApplication::clipboard()->clear();
        QTest::keyClick(chart->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        const QImage copied = QApplication::clipboard()->image();
        // The copied image has the chart view's size, as a saved PNG does.
        QCOMPARE(copied.size(), Child<QChartView>(chart, "chvGain")->size());

        QTest::keyClick(chart->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!w.chartWindow());
        // Escape closed the chart window alone; the simulator stays open.
        QVERIFY(w.isVisible());
    }
};

// QTEST_MAIN creates the application object these widget tests need and runs each private slot in
// turn.
QTEST_MAIN(SimulatorWindowTest)
#include "SimulatorWindowTest.moc"
