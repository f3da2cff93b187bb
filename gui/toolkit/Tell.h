#pragma once

#include "pool/Result.h"

#include <functional>

class QWidget;

namespace qc::ui {

// Tells the user a refusal or failure the core returned, in the program's message box
// (the file, if any, and the reason); nothing is shown when it succeeded. True when it
// succeeded, so a caller can go on only then. A declined question (no message) is
// not told again but still stops the caller.
bool Tell(QWidget* parent, const Status& status);

// Runs a window's core command and returns its outcome, turning an exception it throws
// into a failure to tell: memory running out (a pool too large for this machine) must
// not end the program and lose the user's other windows. The core builds what it loads
// before it replaces anything, so a command that throws leaves the state as it was.
Status Guarded(const std::function<Status()>& command);
// Guarded under the busy cursor, which is back when this returns: the caller tells the
// outcome after it, so the user is not kept waiting on the message.
Status GuardedBusy(const std::function<Status()>& command);

} // namespace qc::ui
