#pragma once

#include "session/bench/ImproveObjective.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qc::bench {

struct AnnealResult {
    double best = 0; // in units of V
    long long steps = 0;
    long long accepted = 0;
    bool kept = true; // the best teams keep the rules (checked from scratch)
};

// How long the annealing reference runs: QC_REFERENCE_SECONDS, so that a developer can
// shorten it or a longer run can check it, or 20 s. On the pool of 1,000 the reference
// still rises a little with more time: it is a lower bound on the best teams, and a share
// measured against it an upper bound on the share of the best.
double ReferenceSeconds();

// The reference where nothing can be enumerated: swaps of two movable people of different
// teams, accepted by the Metropolis rule under a temperature that falls geometrically with
// the time spent. Team sizes stay as they are, people placed by hand stay, and no team ever
// fills fewer of the structure's places than it did in the greedy teams (the improvement's
// rule lets no swap lower that number, so this allows at least every placement the
// improvement can reach). It shares no code with the improvement.
class ReferenceAnnealing {
public:
    ReferenceAnnealing(const Model& model, const std::vector<std::string>& structure,
                       const std::vector<int>& greedyTeams, std::vector<int> start);

    AnnealResult Run(double seconds, std::uint64_t seed);

private:
    double FirstTemperature(std::mt19937_64& random,
                            std::uniform_int_distribution<std::size_t>& pick) const;
    void Rebuild(std::vector<int> teamOf);
    void Climb();
    void Add(int p, int t, int sign);
    double Value(int t) const;
    double ValueWith(int t, int out, int in) const;
    double Change(int x, int y) const;
    int FilledWith(int t, int out, int in) const;
    bool KeepsStructure(int x, int y) const;
    void Swap(int x, int y);
    std::vector<int> Filled(const std::vector<int>& teamOf) const;

    const Model& model_;
    std::size_t width_;
    std::vector<int> teamOf_;
    std::vector<std::string> kinds_; // the structure's distinct positions
    std::vector<int> needed_;        // how many of each it asks for
    std::vector<int> kindOf_;        // per person, or -1
    std::vector<int> movable_;
    std::vector<int> floor_; // per team: the structure's places the greedy team filled
    std::vector<double> welcomes_, own_, self_, required_, value_;
    std::vector<int> members_, held_;
};

} // namespace qc::bench
