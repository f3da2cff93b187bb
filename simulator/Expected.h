#pragma once

#include "simulator/Simulation.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qc {

// The exact expectations of what a run samples, worked out without drawing anything: the
// measure the teams are improved against, and what the improvement tells the user.

// Each member's expected points from the member pass, [team][slot] over the TeamCount x
// TeamSize shape, 0 for an empty place: in a team of several, 250 x the mean over
// teammates and defined attributes of the two interaction scores plus 500 x the mean over
// defined attributes of the requirement score; alone, 1000 x that mean. Empty when no
// attribute is defined.
std::vector<std::vector<double>> ExpectedMemberPoints(const SimulationInput& input);
// The same for one team's members, in their order, over the attributes `defined` (see
// DefinedAttributes): what a member expects depends on their own team alone.
std::vector<double> ExpectedTeamPoints(const SimulationInput& input,
                                       const std::vector<std::uint8_t>& defined,
                                       std::span<const ProfileRecord* const> members);

// The same over a team of `slots` places, whose member at place s is at(s) (null for an
// empty place): the points of each place, 0 for an empty one.
std::vector<double> ExpectedSlotPoints(const SimulationInput& input,
                                       const std::vector<std::uint8_t>& defined, int slots,
                                       const std::function<const ProfileRecord*(int)>& at);

// The expected baseline average: the points per seated person that the random placements
// of the people in play give on average. None when nobody would be seated or no attribute
// is defined.
std::optional<double> ExpectedBaseline(const SimulationInput& input);
// The same for the people `inPlay` placed at random into `teams`' shape, scored with
// `scoring`'s attributes, positions and averages (its own grid and people unused).
std::optional<double> ExpectedBaseline(const SimulationInput& scoring, const TeamState& teams,
                                       std::span<const ProfileRecord* const> inPlay);

// The gain (GainOver) of the members' mean expected points over the expected baseline: the
// expected gain of the teams as a whole. It rises with the sum of expected points whatever
// the baseline's sign. None when the baseline is 0 or nobody is placed.
std::optional<double> ExpectedGain(const SimulationInput& input);

// The expected gain of each team of the TeamCount x TeamSize shape, the gain of its own
// members' mean (none for an empty team), and of all the teams together (ExpectedGain): the
// figures the team board states for the same teams.
struct ExpectedGains {
    std::vector<std::optional<double>> Teams;
    std::optional<double> Overall;
};
ExpectedGains ExpectedTeamGains(const SimulationInput& input);
// The same for `teams` and the people `inPlay` where they are, scored with `scoring` as
// ExpectedBaseline does: the teams of a pool of thousands need no copy.
ExpectedGains ExpectedTeamGains(const SimulationInput& scoring, const TeamState& teams,
                                std::span<const ProfileRecord* const> inPlay);
// The gain (GainOver) of the mean of `members` members' expected points, which sum to
// `sum`, over the baseline: of one team or of all. None without a baseline or members.
std::optional<double> GainOfMean(std::optional<double> baseline, double sum, int members);

} // namespace qc
