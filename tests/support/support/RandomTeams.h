#pragma once

#include "simulator/Simulation.h"

#include <string>
#include <vector>

namespace qc::test {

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
