#pragma once

#include "improve/Improve.h"

#include <QWidget>

#include <chrono>
#include <functional>

class QLabel;

namespace qc {

// A small window beside the main one while Improve Teams runs: the best expected gain so
// far and the time left, and that Esc stops and keeps the best teams. The main window
// feeds it from its poll of the worker; it never touches the work itself.
class ImproveProgressWindow : public QWidget {
public:
    explicit ImproveProgressWindow(QWidget* owner);

    void show(const ImproveProgress& progress);

private:
    QLabel* lblImproveProgress = nullptr;
};

// Runs `improve` on a worker thread with the limits of `budget`, this window showing how it
// goes and Esc stopping it (the best teams found are kept). `improve` must touch nothing
// but its own snapshot.
Improvement RunImprovement(QWidget* owner, std::chrono::milliseconds budget,
                           const std::function<Improvement(const ImproveLimits&)>& improve);

// "Best expected gain so far: +12.3%. Time left: 1.4 s. Esc stops and keeps the best teams
// found."
QString ImproveProgressText(const ImproveProgress& progress);

} // namespace qc
