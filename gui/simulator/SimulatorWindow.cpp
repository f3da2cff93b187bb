#include "gui/simulator/SimulatorWindow.h"

#include "gui/simulator/GainChartWindow.h"
#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Frame.h"
#include "gui/toolkit/Tell.h"
#include "gui/toolkit/Widgets.h"
#include "pool/AtomicFile.h"
#include "pool/FileIo.h"
#include "pool/TeamState.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "simulator/GainChart.h"
#include "simulator/ReportTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace qc::ui {
namespace {

// The report lines its columns up through tabs alone: a member's figures follow four, then
// three, then three tabs, and the headings one, two and two. The figures fall under their
// headings when the first heading spans more than three stops and less than four, and
// each of the next two more than one and less than two. Where no width does that in this
// font, stops of eight characters keep them close.
qreal ReportTabStop(const QFontMetricsF& metrics) {
    const qreal name =
        metrics.horizontalAdvance(QStringLiteral("Last Name, First Name (Position)"));
    const qreal points = metrics.horizontalAdvance(QStringLiteral("Quorumcraft Points"));
    const qreal baseline = metrics.horizontalAdvance(QStringLiteral("Baseline Points"));
    const qreal low = std::max({name / 4, points / 2, baseline / 2});
    const qreal high = std::min({name / 3, points, baseline});
    return low < high ? (low + high) / 2 : metrics.averageCharWidth() * 8;
}

// The width the report box needs to show its headings whole: the last heading begins ten
// stops in (see ReportTabStop).
int ReportWidth(const QPlainTextEdit* report) {
    const QFontMetricsF metrics(report->font());
    const qreal headings =
        10 * report->tabStopDistance() +
        metrics.horizontalAdvance(QStringLiteral("Gains/Loss for Your Recommendation"));
    const qreal margins = 2 * report->document()->documentMargin() + 2 * report->frameWidth() +
                          report->verticalScrollBar()->sizeHint().width();
    return static_cast<int>(std::ceil(headings + margins)) + 2;
}

// Often enough for the bar to move smoothly, seldom enough to cost the run nothing.
constexpr int WatchIntervalMs = 50;

} // namespace

SimulatorWindow::SimulatorWindow(const Primary& primary, QWidget* owner)
    : QDialog(owner, ToolWindowFlags), input_(SimulationInputOf(primary)),
      poolPath_(primary.Pool.PoolPath),
      runner_([](const SimulationInput& input, std::uint64_t seed, SimulationControl& control) {
          return RunSimulation(input, seed, control);
      }) {
    setObjectName(QStringLiteral("frmSimulator2"));
    setWindowTitle(QStringLiteral("Simulator"));
    setModal(true);
    build();
    // The window opens wide enough for the report's four columns, which the box it was
    // designed with cannot hold whole; the box is 32 pixels narrower than the window.
    GrowFrom(this, QSize(777, 585), QSize(ReportWidth(txtReport) + 32, 0));
    watch_.setInterval(WatchIntervalMs);
    connect(&watch_, &QTimer::timeout, this, &SimulatorWindow::poll);
}

SimulatorWindow::~SimulatorWindow() {
    control_.StopRequested = true;
    joinWorker();
}

void SimulatorWindow::build() {
    // At the window's smallest, the report takes what the log and the row of buttons leave
    // of its height; as it grows, the report and the log grow with it.
    constexpr QMargins frameMargins(8, 16, 8, 8);
    constexpr int spacing = 7;
    constexpr QSize buttonSize(73, 25);
    constexpr QSize reportSize(745, 393);
    constexpr int logHeight = 57;

    txtReport = new QPlainTextEdit;
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    txtReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtReport->setTabStopDistance(ReportTabStop(QFontMetricsF(txtReport->font())));
    txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport->setMinimumSize(reportSize);
    cmdCopyTable =
        MakeButton(QStringLiteral("cmdCopyTable"), QStringLiteral("Copy as &Table"), buttonSize);
    cmdChart = MakeButton(QStringLiteral("cmdChart"), QStringLiteral("C&hart"), buttonSize);
    cmdChart->setEnabled(false);
    cmdCopy = MakeButton(QStringLiteral("cmdCopy"), QStringLiteral("&Copy"), buttonSize);
    // Until a run has reported there is nothing to copy, and copying nothing would only
    // empty the clipboard.
    cmdCopy->setEnabled(false);
    cmdCopyTable->setEnabled(false);
    auto* reportButtons = new QHBoxLayout;
    reportButtons->setSpacing(spacing);
    reportButtons->addStretch();
    reportButtons->addWidget(cmdCopyTable);
    reportButtons->addWidget(cmdChart);
    reportButtons->addWidget(cmdCopy);
    auto* report = new QVBoxLayout;
    report->setSpacing(spacing);
    report->addWidget(txtReport);
    report->addLayout(reportButtons);
    fraReport =
        new Frame(QStringLiteral("fraReport"), QStringLiteral("Report"), report, frameMargins);

    logModel_ = new EventLogModel(this);
    rtfLog = new QListView;
    rtfLog->setObjectName(QStringLiteral("rtfLog"));
    rtfLog->setModel(logModel_);
    // Every line is one text row: the view need not measure millions of them.
    rtfLog->setUniformItemSizes(true);
    rtfLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rtfLog->setSelectionMode(QAbstractItemView::ExtendedSelection);
    rtfLog->setContextMenuPolicy(Qt::ActionsContextMenu);
    mnuLogCopy = new QAction(QStringLiteral("Copy"), rtfLog);
    mnuLogCopy->setObjectName(QStringLiteral("mnuLogCopy"));
    mnuLogCopy->setShortcut(QKeySequence::Copy);
    mnuLogCopy->setShortcutContext(Qt::WidgetShortcut);
    mnuLogSaveAs = new QAction(QStringLiteral("Save Log As..."), rtfLog);
    mnuLogSaveAs->setObjectName(QStringLiteral("mnuLogSaveAs"));
    rtfLog->addAction(mnuLogCopy);
    rtfLog->addAction(mnuLogSaveAs);
    updateLogActions();
    // Room for three lines at least: the log is read by scrolling or saved, the report is
    // the window's main matter.
    rtfLog->setMinimumHeight(
        std::max(logHeight, 3 * rtfLog->fontMetrics().lineSpacing() + 2 * rtfLog->frameWidth()));
    auto* log = new QVBoxLayout;
    log->addWidget(rtfLog);
    fraLog =
        new Frame(QStringLiteral("fraLog"),
                  QStringLiteral("Interactions and Attributes Required Log"), log, frameMargins);

    cmdStart = MakeButton(QStringLiteral("cmdStart"), QStringLiteral("&Start"), buttonSize);
    cmdStart->setDefault(true);
    cmdStop = MakeButton(QStringLiteral("cmdStop"), QStringLiteral("St&op"), buttonSize);
    cmdStop->setEnabled(false);
    prgCompleted = new QProgressBar;
    prgCompleted->setObjectName(QStringLiteral("prgCompleted"));
    prgCompleted->setFixedSize(145, buttonSize.height());
    prgCompleted->setTextVisible(false);
    prgCompleted->setRange(0, 1);
    prgCompleted->setValue(0);
    prgCompleted->setToolTip(QStringLiteral("0%"));
    cmdClose = MakeButton(QStringLiteral("cmdClose"), QStringLiteral("C&lose"), buttonSize);
    // Only Start answers Enter; the others act on a click or their own focus.
    for (QPushButton* button : {cmdCopyTable, cmdChart, cmdCopy, cmdStop, cmdClose})
        button->setAutoDefault(false);
    auto* runButtons = new QHBoxLayout;
    runButtons->setSpacing(spacing);
    runButtons->addWidget(cmdStart);
    runButtons->addWidget(cmdStop);
    runButtons->addWidget(prgCompleted);
    runButtons->addStretch();
    runButtons->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(spacing);
    layout->addWidget(fraReport, 3);
    layout->addWidget(fraLog, 1);
    layout->addLayout(runButtons);

    connect(cmdStart, &QPushButton::clicked, this, &SimulatorWindow::start);
    connect(cmdStop, &QPushButton::clicked, this, &SimulatorWindow::stop);
    connect(cmdCopy, &QPushButton::clicked, this, &SimulatorWindow::copyReport);
    connect(cmdCopyTable, &QPushButton::clicked, this, &SimulatorWindow::copyReportTable);
    connect(cmdChart, &QPushButton::clicked, this, &SimulatorWindow::showChart);
    connect(cmdClose, &QPushButton::clicked, this, &SimulatorWindow::reject);
    connect(mnuLogCopy, &QAction::triggered, this, &SimulatorWindow::copyLogLines);
    connect(mnuLogSaveAs, &QAction::triggered, this, &SimulatorWindow::saveLogAs);
    connect(rtfLog->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SimulatorWindow::updateLogActions);
    connect(logModel_, &QAbstractItemModel::modelReset, this, &SimulatorWindow::updateLogActions);
}

void SimulatorWindow::start() {
    // A stopped run ends at its next check; runs never overlap.
    joinWorker();
    control_.Steps = 0;
    control_.StopRequested = false;
    workerDone_ = false;

    cmdStart->setEnabled(false);
    cmdStop->setEnabled(true);
    // The report on display may be about to be replaced: a chart of it waits for the end.
    cmdChart->setEnabled(false);
    maximum_ = ProgressMaximum(input_);
    divisor_ = maximum_ / static_cast<std::uint64_t>(INT_MAX) + 1;
    prgCompleted->setRange(0, static_cast<int>(maximum_ / divisor_));
    shownPercent_ = -1;
    showProgress(0);
    if (!busy_)
        busy_.emplace();

    const std::uint64_t seed = seed_ ? *seed_ : FreshSeed();
    worker_ = std::thread([this, seed, run = runner_] {
        pending_ = run(input_, seed, control_);
        workerDone_.store(true, std::memory_order_release);
    });
    running_ = true;
    watch_.start();
}

void SimulatorWindow::stop() {
    control_.StopRequested = true;
    // The member pass empties the log box as it begins.
    if (running_ && control_.Steps.load() >= BaselineSteps(input_))
        clearLog();
    idle();
    prgCompleted->setValue(0);
    prgCompleted->setToolTip(QStringLiteral("0%"));
}

void SimulatorWindow::reject() {
    if (running_)
        stop();
    control_.StopRequested = true;
    joinWorker();
    QDialog::reject();
}

void SimulatorWindow::poll() {
    if (!running_)
        return;
    if (workerDone_.load(std::memory_order_acquire)) {
        joinWorker();
        finish();
        return;
    }
    const std::uint64_t steps = control_.Steps.load();
    if (steps >= BaselineSteps(input_))
        clearLog();
    showProgress(steps);
}

void SimulatorWindow::finish() {
    SimulationResult result = std::exchange(pending_, SimulationResult{});
    switch (result.Ending) {
    case SimulationResult::Outcome::Completed:
        logModel_->clear();
        shown_ = std::move(result);
        reported_ = true;
        txtReport->setPlainText(QString::fromStdString(SimulationReport(input_, shown_))
                                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        logModel_->show(input_, shown_.Log);
        // The last step is the window's own, taken once the outcome is on screen.
        showProgress(maximum_);
        idle();
        break;
    case SimulationResult::Outcome::NoDefinedAttribute:
        idle();
        showProgress(0);
        // The message comes after the cursor is back, so the user is not kept waiting on it.
        Dialogs::instance().inform(this, QString::fromLatin1(NoDefinedAttributeMessage));
        break;
    case SimulationResult::Outcome::Stopped:
        idle();
        showProgress(0);
        break;
    }
}

void SimulatorWindow::showProgress(std::uint64_t steps) {
    steps = std::min(steps, maximum_);
    prgCompleted->setValue(static_cast<int>(steps / divisor_));
    const int percent = maximum_ == 0 ? 0 : static_cast<int>(steps * 100 / maximum_);
    if (percent != shownPercent_) {
        prgCompleted->setToolTip(QString::number(percent) + QLatin1Char('%'));
        shownPercent_ = percent;
    }
}

void SimulatorWindow::idle() {
    running_ = false;
    watch_.stop();
    busy_.reset();
    cmdStop->setEnabled(false);
    cmdStart->setEnabled(true);
    // A stopped run leaves the last report on display, and its chart and Copy with it.
    cmdChart->setEnabled(reported_);
    cmdCopy->setEnabled(reported_);
    cmdCopyTable->setEnabled(reported_);
}

void SimulatorWindow::joinWorker() {
    if (worker_.joinable())
        worker_.join();
}

void SimulatorWindow::clearLog() {
    if (logModel_->empty())
        return;
    logModel_->clear();
    shown_.Log = EventLog{};
}

void SimulatorWindow::updateLogActions() {
    mnuLogCopy->setEnabled(!logModel_->empty() && rtfLog->selectionModel()->hasSelection());
    mnuLogSaveAs->setEnabled(!logModel_->empty());
}

void SimulatorWindow::copyReport() {
    if (!reported_)
        return;
    QApplication::clipboard()->setText(txtReport->toPlainText());
}

void SimulatorWindow::copyReportTable() {
    if (!reported_)
        return;
    QApplication::clipboard()->setText(
        QString::fromStdString(SimulationReportTable(input_, shown_)));
}

GainChartWindow* SimulatorWindow::chartWindow() const {
    return chartWindow_.data();
}

void SimulatorWindow::showChart() {
    if (!reported_ || running_)
        return;
    // One chart at a time, of the report on display now.
    if (chartWindow_)
        chartWindow_->close();
    chartWindow_ = new GainChartWindow(GainChartOf(input_, shown_), this, poolPath_);
    chartWindow_->setAttribute(Qt::WA_DeleteOnClose);
    chartWindow_->show();
    chartWindow_->raise();
    chartWindow_->activateWindow();
}

void SimulatorWindow::copyLogLines() {
    if (logModel_->empty())
        return;
    // The selection's ranges in the order of the log, each line once.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : rtfLog->selectionModel()->selection())
        ranges.emplace_back(range.top(), range.bottom());
    std::sort(ranges.begin(), ranges.end());
    QStringList lines;
    int next = 0;
    for (auto [top, bottom] : ranges) {
        for (int row = std::max(top, next); row <= bottom; ++row)
            lines << logModel_->index(row).data().toString();
        next = std::max(next, bottom + 1);
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void SimulatorWindow::saveLogAs() {
    if (logModel_->empty())
        return;
    const QString path =
        ChooseFileToSave(this, BesidePool({QStringLiteral("Save Log As"),
                                           {QStringLiteral("Text File (*.txt)")},
                                           QStringLiteral("txt"),
                                           QString(),
                                           false},
                                          poolPath_, QStringLiteral(" Simulation Log.txt")));
    if (path.isEmpty())
        return;
    const Status saved = GuardedBusy(
        [&] { return SaveEventLog(input_, shown_.Log, QFile::encodeName(path).toStdString()); });
    Tell(this, saved);
}

void OpenSimulator(const Primary& primary, QWidget* owner) {
    SimulatorWindow window(primary, owner);
    window.exec();
}

} // namespace qc::ui
