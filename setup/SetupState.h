#pragma once

#include "output/TeamListing.h"
#include "setup/AvailableList.h"
#include "setup/MainControls.h"
#include "setup/Objective.h"

#include <optional>

namespace qc {

// What team set-up owns: the Available list, the main window's control states, the
// objective last accepted and the teams' expected gains that the results box shows.
struct SetupState {
    AvailableList Available;
    MainControls Controls;
    qc::Objective Objective;
    // The expected gains of the teams as they stand, worked out above team set-up (they are
    // the simulator's) once per change of the teams and kept here for the box and the
    // print-out. Every change of the teams made here drops them, so that the box never
    // shows the gains of other teams; none until the teams are recommended.
    std::optional<StatedGains> Gains;
};

} // namespace qc
