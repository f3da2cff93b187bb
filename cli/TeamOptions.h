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
    // The rules between people: the pool's own rules file, unless --rules names another
    // or --no-rules takes none; --apart-from-teams adds the new teammates' rules.
    std::optional<std::string> rulesFile;
    bool noRules = false;
    std::vector<std::string> apartFromTeams;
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
// a sibling pool converts it), the pool opened, its own files and the rules' files refused
// as `outputs`, then the teams formed from it under the rules (qc::FormTeams). Told on
// `err` as warnings: the people of an earlier teams file left out, and whom a rule left
// without a place; then how an improvement went.
Checked FormTeams(Primary& p, const TeamRequest& request, const std::vector<Output>& outputs,
                  std::ostream& err);

} // namespace qc::cli
