#pragma once

#include "gui/simulator/EventLogModel.h"
#include "gui/toolkit/BusyCursor.h"
#include "pool/Result.h"
#include "simulator/Simulation.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

class QAction;
class QGroupBox;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qc {
struct Primary;
} // namespace qc

namespace qc::ui {

class GainChartWindow;

// frmSimulator2: plays out the placement on a snapshot taken when it opens. The run goes
// on a worker thread so that the window stays live and Stop can reach it; the window
// watches the run's step count on a timer and shows the outcome once the worker is done.
class SimulatorWindow : public QDialog {
    Q_OBJECT

public:
    SimulatorWindow(const Primary& primary, QWidget* owner);
    ~SimulatorWindow() override;

    // A run's own draws instead of fresh ones, so that a test knows the outcome.
    void setSeed(std::uint64_t seed) { seed_ = seed; }
    // What runs on the worker; RunSimulation unless a test puts one it can hold in place.
    using Runner =
        std::function<SimulationResult(const SimulationInput&, std::uint64_t, SimulationControl&)>;
    void setRunner(Runner runner) { runner_ = std::move(runner); }

    const SimulationInput& input() const { return input_; }
    // A worker thread that has not been joined yet (a stopped run may still be ending).
    bool hasWorker() const { return worker_.joinable(); }
    // A run the window is watching.
    bool running() const { return running_; }
    // The chart Chart opened last, while it is open.
    GainChartWindow* chartWindow() const;

    // Close, Escape and the close box: the run is stopped and its worker joined first.
    void reject() override;

public slots:
    void start();
    void stop();
    void copyReport();
    // Copy as Table: the report as one tab-separated row per member and per average.
    void copyReportTable();
    void showChart();
    void copyLogLines();
    void saveLogAs();

private:
    void build();
    void poll();
    void finish();
    void showProgress(std::uint64_t steps);
    // Start on, Stop off, the cursor back, the timer still.
    void idle();
    void joinWorker();
    void clearLog();
    void updateLogActions();

    const SimulationInput input_;
    const std::string poolPath_; // beside which the log and the chart are saved
    std::optional<std::uint64_t> seed_;
    Runner runner_;

    SimulationControl control_;
    std::thread worker_;
    std::atomic<bool> workerDone_{false};
    SimulationResult pending_; // the worker's, read only after workerDone_
    SimulationResult shown_;   // the completed run whose log is on display
    bool reported_ = false;    // shown_ is a completed run whose report is on display
    bool running_ = false;
    std::uint64_t maximum_ = 0;
    std::uint64_t divisor_ = 1; // steps per unit of the bar, whose range is an int
    int shownPercent_ = -1;
    std::optional<BusyCursor> busy_;
    QTimer watch_;
    EventLogModel* logModel_ = nullptr;

    QGroupBox* fraReport = nullptr;
    QPlainTextEdit* txtReport = nullptr;
    QPushButton* cmdChart = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdCopyTable = nullptr;
    QGroupBox* fraLog = nullptr;
    QListView* rtfLog = nullptr;
    QAction* mnuLogCopy = nullptr;
    QAction* mnuLogSaveAs = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdStop = nullptr;
    QProgressBar* prgCompleted = nullptr;
    QPushButton* cmdClose = nullptr;
    QPointer<GainChartWindow> chartWindow_;
};

// Shows the simulator modal over its owner, on what the owner shows now.
void OpenSimulator(const Primary& primary, QWidget* owner);

} // namespace qc::ui
