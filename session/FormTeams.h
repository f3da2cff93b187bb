#pragma once

#include "improve/Improve.h"
#include "pool/Result.h"
#include "session/Primary.h"
#include "setup/Objective.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qc {

// A person put into a team by hand: team and record number, both from 1.
struct TeamPlacement {
    int team = 0;
    int record = 0;
};

// How the teams are to be formed, all at once, as a user forms them step by step in the
// main window.
struct TeamRequest {
    Objective objective; // its structure aside, which follows from the pool's positions
    // The position each structure list names, in order; NoneChoice for none.
    std::vector<std::string> structure;
    std::vector<TeamPlacement> placements;   // made in order
    std::optional<std::vector<int>> include; // record numbers; none: all; empty: nobody
    // The improvement's time; none: the teams are not improved.
    std::optional<std::chrono::milliseconds> improveBudget;
};

// Forms the teams from the pool p.Pool.PoolPath names: reads it afresh with no teams,
// accepts the objective with the structure's positions, makes the hand placements,
// includes the people asked for and recommends teams from them (when anyone is included;
// otherwise the hand placements stand alone), then improves the teams when asked. A
// position, record or team the pool does not have is refused, as a failure to read the
// pool is. Returns the improvement, when there was one.
Result<std::optional<Improvement>> FormTeams(Primary& p, const TeamRequest& request);

} // namespace qc
