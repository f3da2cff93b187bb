#pragma once

// The improvement's objective, worked out apart from the improvement, for the benchmarks
// that measure it against references sharing no code with it.
//
// The sum is the objective itself, the sum over placed members of their expected points;
// the references compute it from the closed form below and check it against
// ExpectedMemberPoints, so that a reference can never measure a different quantity.
//
// A member of a team of n >= 2 expects (250 I / (n - 1) + 500 R) / D points, with I the
// sum over teammates k of welcomes(m) . own(k) + welcomes(k) . own(m), R the member's
// requirement scores summed and D the number of defined attributes; alone, 1000 R / D. So
// a team's members together expect 500 / D x V, V = P / (n - 1) + R for n >= 2 with P =
// the sum over ordered pairs of distinct members of welcomes . own and R the members'
// requirement scores summed, and V = 2 R alone. P = (sum of welcomes) . (sum of own) - the
// sum of each member's welcomes . own, so a team is weighed from its sums alone.

#include "simulator/Simulation.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qc::bench {

struct Placed {
    int team;
    int slot;
    bool movable; // chosen by the recommendation; one placed by hand stays
    std::string position;
};

// The placed people of a grid and their levels as the simulator scores them.
struct Model {
    std::size_t width = 0;
    double unit = 0;                    // expected points per unit of V
    std::vector<double> welcomes, own;  // per person, width apiece
    std::vector<double> self, required; // per person: welcomes . own, requirement scores
    std::vector<Placed> people;         // the placed people, in team-then-slot order
    int teams = 0;

    const double* Welcomes(int p) const { return &welcomes[static_cast<std::size_t>(p) * width]; }
    const double* Own(int p) const { return &own[static_cast<std::size_t>(p) * width]; }
};

std::string Trimmed(std::string_view text);

Model ModelOf(const SimulationInput& input);

// V of a team from its sums.
double TeamValue(const double* welcomes, const double* own, std::size_t width, double self,
                 double required, int members);

// The sum of V over teams given each person's team.
double SumOf(const Model& model, const std::vector<int>& teamOf);

// Each person's team in the grid the model was built from.
std::vector<int> TeamsOf(const Model& model);

// The closed form's sum of the grid, in expected points, after checking that it is the
// simulator's; NaN when the two differ, which would make every share meaningless.
double CheckedSum(const SimulationInput& input);

// The improved teams are the same people placed again: the references assume so.
bool SamePeople(const SimulationInput& greedy, const SimulationInput& improved);

// Each person of the model (built from `greedy`) by the team `teams` places them in.
std::vector<int> TeamsIn(const SimulationInput& teams, const SimulationInput& greedy,
                         const Model& model);

// The improved sum's share of a rise the reference reached, (improved - greedy) / (best -
// greedy): 1 means the improvement found the best teams the reference knows, and it is 1
// when there was no rise to make.
double ShareOf(double greedy, double improved, double best);

} // namespace qc::bench
