#pragma once

#include "simulator/Simulation.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace qc {

inline constexpr std::chrono::milliseconds DefaultImproveBudget{2000};

struct ImproveLimits {
    std::chrono::milliseconds Budget = DefaultImproveBudget;
    const std::atomic<bool>* Stop = nullptr; // set from another thread to stop early
};

struct Improvement {
    std::optional<double> GainBefore; // the expected gain, in percent (see ExpectedGain)
    std::optional<double> GainAfter;
    int Swaps = 0;
    bool Finished = false; // no swap raises the sum any more; otherwise stopped or out of time
};

// Raises the sum over all members of their expected points (see ExpectedMemberPoints) by
// swapping people between teams, in place in input.Teams.TeamGrid. Only people the
// recommendation placed move; everyone placed by hand stays, every team keeps its number
// of members, and no swap lowers how many of the structure's places a team fills (so a
// team that met the structure still meets it). A swap is taken only when it raises the
// sum exactly, so the sum never falls. The choices depend on the input alone; only where
// the work stops can depend on the time budget or the stop request.
Improvement ImproveTeams(SimulationInput& input, const std::vector<std::string>& structure,
                         const ImproveLimits& limits = {});

// "Improved the expected gain from +X% to +Y%.", or what happened instead.
std::string ImprovementMessage(const Improvement& improvement);

} // namespace qc
