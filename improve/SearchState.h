#pragma once

// Inside the improvement (Improve.h is its interface).

#include "improve/TeamModel.h"

#include <vector>

namespace qc::improve {

// What the strategies hand on to each other as they take turns on the model.
struct SearchState {
    double rise = 0; // the sum's estimated rise since the start, of the teams as they stand
    std::vector<TeamModel::Place> best; // the best teams seen
    double bestRise = 0;                // their estimated rise
    bool bestSetAside = false;          // `best` holds them, not the teams as they stand
};

} // namespace qc::improve
