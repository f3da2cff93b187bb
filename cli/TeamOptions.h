#pragma once

#include "cli/Outcome.h"
#include "session/FormTeams.h"
#include "setup/Objective.h"

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

// What recommend and simulate share: the options that say how the teams are formed, and
// the forming itself.
namespace qc::cli {

using Placement = TeamPlacement;

struct TeamRequest {
    std::string pool;
    bool poolGiven = false; // an empty name among what can be given
    Objective objective;    // its structure aside, which follows from the pool's positions
    std::vector<std::string> structure;
    std::vector<Placement> placements;
    std::optional<std::vector<int>> include; // none: all; empty: nobody
    bool improve = false;
    double improveSeconds = 0; // --improve-seconds; 0 when not given
};

// Declares POOL and the team options on `command`, stored into `request`.
void DeclareTeamOptions(CLI::App& command, TeamRequest& request);
// What can be refused once every argument is read.
Checked CompleteTeamRequest(const TeamRequest& request);

// A file the command writes besides what it prints, with what its own rule says of it
// before anything else is checked of it.
struct Output {
    std::string path;
    Checked accepted = Nothing{};
};

// The teams the request asks for: every option checked before the pool is opened (opening
// a sibling pool converts it), the pool opened, its own files refused as `outputs`, then
// the teams formed from it (qc::FormTeams), and how an improvement went told on `err`.
Checked FormTeams(Primary& p, const TeamRequest& request, const std::vector<Output>& outputs,
                  std::ostream& err);

} // namespace qc::cli
