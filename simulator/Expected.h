#pragma once

#include "simulator/Simulation.h"

#include <optional>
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

// The expected baseline average: the points per seated person that the random placements
// of the people in play give on average. None when nobody would be seated or no attribute
// is defined.
std::optional<double> ExpectedBaseline(const SimulationInput& input);

// The mean over members of their expected gain against the expected baseline, in percent,
// leaving out those whose gain cannot be stated (as the report's averages do). None when
// no member's gain can be stated.
std::optional<double> ExpectedGain(const SimulationInput& input);

} // namespace qc
