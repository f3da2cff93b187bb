#include "session/TeamGains.h"

#include "session/Flows.h"
#include "session/ListedRules.h"
#include "setup/Selection.h"
#include "simulator/Expected.h"
#include "simulator/Simulation.h"

namespace qc {
namespace {

StatedGain Stated(std::optional<double> gain) {
    return {GainTenths(gain), BelowChance(gain)};
}

// The gains the box and the print-out show: none before the teams are recommended, and
// none for teams with nobody in them.
std::optional<StatedGains> GainsToShow(const Primary& p) {
    if (!p.Setup.Controls.TeamOutput || TotalPlaced(p.Teams) == 0)
        return std::nullopt;
    return StatedGainsOf(p);
}

} // namespace

StatedGains StatedGainsOf(const Primary& p) {
    // Worked out where the teams and the people in play are: a copy of a large pool's
    // would cost more than the figures.
    const ExpectedGains expected = ExpectedTeamGains(ScoringOf(p), p.Teams, PeopleInPlay(p));
    StatedGains stated;
    stated.Teams.resize(expected.Teams.size());
    for (std::size_t t = 0; t < expected.Teams.size(); ++t)
        if (OccupiedCount(p.Teams, static_cast<int>(t)) > 0)
            stated.Teams[t] = Stated(expected.Teams[t]);
    stated.Overall = Stated(expected.Overall);
    return stated;
}

void ShowExpectedGains(Primary& p) {
    // Whatever changes the teams drops the gains kept: those still kept are these teams'.
    if (p.Setup.Gains)
        return;
    p.Setup.Gains = GainsToShow(p);
    if (p.Setup.Gains)
        ResultsText(p.Teams, p.Setup);
}

std::vector<std::string> PrintedTeamListing(const Primary& p) {
    return TeamListing(p.Teams, p.Pool.PoolPath, p.Setup.Gains ? p.Setup.Gains : GainsToShow(p),
                       StatedRulesOf(p));
}

Status ItemCheck(Primary& p, int index, bool checked) {
    const Status status = ItemCheck(p.Teams, p.Setup, index, checked);
    ShowExpectedGains(p);
    return status;
}

Status SelectAll(Primary& p) {
    const Status status = SelectAll(p.Teams, p.Setup);
    ShowExpectedGains(p);
    return status;
}

void ClearAll(Primary& p) {
    ClearAll(p.Teams, p.Setup);
    ShowExpectedGains(p);
}

Status Place(Primary& p) {
    const Status status = Place(p.Pool, p.Teams, p.Setup);
    ShowExpectedGains(p);
    return status;
}

} // namespace qc
