#pragma once

#include "pool/Result.h"

class QWidget;

namespace qc::ui {

// Tells the user a refusal or failure the core returned, in the program's message box
// (the file, if any, and the reason); nothing is shown when it succeeded. True when it
// succeeded, so a caller can go on only then.
bool Tell(QWidget* parent, const Status& status);

} // namespace qc::ui
