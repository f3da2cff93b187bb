#include "gui/board/ImproveProgressWindow.h"

#include "gui/toolkit/LongWork.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>
#include <mutex>

namespace qc {

QString ImproveProgressText(const ImproveProgress& progress) {
    // Stated as the board and the improvement's message state it; a gain that is no
    // number (no baseline to state it against) is none.
    const std::optional<double> best =
        progress.BestGain && std::isfinite(*progress.BestGain) ? progress.BestGain : std::nullopt;
    const QString gain = QString::fromStdString(GainTenths(best));
    const double seconds = std::max<double>(0, static_cast<double>(progress.Left.count()) / 1000);
    return QStringLiteral("Best expected gain so far: %1. Time left: %2 s.\n"
                          "Esc stops and keeps the best teams found.")
        .arg(gain)
        .arg(seconds, 0, 'f', 1);
}

ImproveProgressWindow::ImproveProgressWindow(QWidget* owner)
    // No close box: the work ends by Esc or by itself, and the window with it.
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("frmImproveProgress"));
    setWindowTitle(QStringLiteral("Improve Teams"));
    auto* layout = new QVBoxLayout(this);
    lblImproveProgress = new QLabel(this);
    lblImproveProgress->setObjectName(QStringLiteral("lblImproveProgress"));
    layout->addWidget(lblImproveProgress);
    // Wide enough for the longest text it shows, so that nothing is clipped as it changes.
    lblImproveProgress->setText(ImproveProgressText({-888.8, std::chrono::milliseconds(99999)}));
    lblImproveProgress->setMinimumWidth(lblImproveProgress->sizeHint().width());
}

void ImproveProgressWindow::show(const ImproveProgress& progress) {
    lblImproveProgress->setText(ImproveProgressText(progress));
    if (!isVisible())
        QWidget::show();
}

Improvement RunImprovement(QWidget* owner, std::chrono::milliseconds budget,
                           const std::function<Improvement(const ImproveLimits&)>& improve) {
    std::atomic<bool> stop{false};
    Improvement improvement;
    // How the search stands, handed from the worker to the progress window's label.
    std::mutex progressMutex;
    std::optional<ImproveProgress> progress;
    ImproveLimits limits;
    limits.Budget = budget;
    limits.Stop = &stop;
    limits.Progress = [&](const ImproveProgress& now) {
        const std::lock_guard lock(progressMutex);
        progress = now;
    };
    ImproveProgressWindow shown(owner);
    ui::RunWithEscape([&] { improvement = improve(limits); }, stop,
                      [&] {
                          std::optional<ImproveProgress> now;
                          {
                              const std::lock_guard lock(progressMutex);
                              now = progress;
                          }
                          if (now)
                              shown.show(*now);
                      });
    shown.close();
    return improvement;
}

} // namespace qc
