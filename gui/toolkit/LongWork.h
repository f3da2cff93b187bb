#pragma once

#include <atomic>
#include <functional>

namespace qc::ui {

// Runs `work` on a worker thread under the busy cursor and returns once it is done. The
// windows are kept painted meanwhile, but the user's input is held back (the work's
// outcome replaces state the user could otherwise change under it), except Esc, which
// sets `stop` for the work to notice and end early. `work` must touch nothing but its own
// snapshot and `stop`.
// `tick`, when given, is called on the main thread every few tens of milliseconds while
// the work runs, to show how it goes.
void RunWithEscape(const std::function<void()>& work, std::atomic<bool>& stop,
                   const std::function<void()>& tick = {});

} // namespace qc::ui
