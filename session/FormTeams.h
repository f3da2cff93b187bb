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

// Which rules between people the teams are formed under.
struct RulesChoice {
    enum class From {
        PoolFile, // the pool's own rules file, when there is one (ReadRules)
        File,     // the rules file `File` in its place
        None,     // no rules
    };
    From Source = From::PoolFile;
    std::string File;
    // Teams CSV files (as Export Teams as CSV writes them) whose teammates are kept apart
    // besides (NewTeammates); what each leaves out goes to p.Rules.Notes.
    std::vector<std::string> ApartFromTeams;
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
    RulesChoice rules;
};

// Forms the teams from the pool p.Pool.PoolPath names: reads it afresh with no teams and
// the rules the request chooses, accepts the objective with the structure's positions,
// makes the hand placements, includes the people asked for and recommends teams from them
// (when anyone is included; otherwise the hand placements stand alone), then improves the
// teams when asked. A position, record or team the pool does not have is refused, as a
// failure to read the pool or the rules is, and rules that cannot all be met (Recommend's
// refusal, each conflict on a line of its own). Returns the improvement, when there was
// one; whom a rule left out is in p.Rules.LeftOut.
Result<std::optional<Improvement>> FormTeams(Primary& p, const TeamRequest& request);

} // namespace qc
