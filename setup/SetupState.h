#pragma once

#include "setup/AvailableList.h"
#include "setup/MainControls.h"
#include "setup/Objective.h"

namespace qc {

// What team set-up owns: the Available list, the main window's control states and the
// objective last accepted.
struct SetupState {
    AvailableList Available;
    MainControls Controls;
    qc::Objective Objective;
};

} // namespace qc
