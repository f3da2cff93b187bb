#pragma once

#include "session/Primary.h"
#include "simulator/Simulation.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qc::test {

// A pool file of `included` people with random levels and positions (drawn from `seed`)
// plus `byHand` more, two placed by hand in each of the first teams; the objective `teams`
// teams of `size` with the given structure, and everyone not placed checked, ready for
// Recommend.
void PrepareRecommendation(Primary& p, const std::filesystem::path& pool, int included, int teams,
                           int size, int byHand = 10,
                           const std::vector<std::string>& structure = {"Manager", "Engineer"},
                           unsigned seed = 7);

// Teams formed by the recommendation, as a snapshot for the improvement or the team board.
struct TeamsShape {
    const char* name;
    int people; // placed, in team-then-slot order, then the rest of the grid empty
    int teams;
    int size;
    int handEvery; // every k-th placed person was placed by hand; 0: nobody
    std::vector<std::string> structure;
    unsigned seed;
};

// A pool of people with random levels and the positions Clerk, Manager, Tester and Driver,
// placed in the grid in order and marked as the recommendation's except every
// `handEvery`-th; three more people are in play but not placed, as when there are more
// people than places.
SimulationInput RandomTeams(const TeamsShape& shape);

} // namespace qc::test
