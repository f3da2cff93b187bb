#pragma once

#include "output/TeamListing.h"
#include "pool/Result.h"
#include "session/Primary.h"

#include <optional>
#include <string>
#include <vector>

namespace qc {

// Each team's expected gain against chance and that of all the teams, the figures the team
// board states for the same teams, in the words of the results box and the print-out.
StatedGains StatedGainsOf(const Primary& p);

// After a change of the teams: once they are recommended and anyone is placed, their
// expected gains are worked out (only when the change dropped those kept), kept with the
// teams and shown in the results box. Before that the box shows the teams alone.
void ShowExpectedGains(Primary& p);

// Print Teams: the team listing with the teams' expected gains, as the results box shows
// them, and the rules in force (StatedRulesOf). Export Teams and the command line write the
// listing without the gains.
std::vector<std::string> PrintedTeamListing(const Primary& p);

// The main window's actions on the Available list, as team set-up runs them, followed by
// the expected gains of the teams where an action changed them (a hand placement, or the
// shape following the checked people).
Status ItemCheck(Primary& p, int index, bool checked);
Status SelectAll(Primary& p);
void ClearAll(Primary& p);
Status Place(Primary& p);

} // namespace qc
