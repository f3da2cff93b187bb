#pragma once

// Inside the improvement (Improve.h is its interface).

#include "improve/Budget.h"
#include "improve/Heat.h"
#include "improve/Random.h"
#include "improve/SearchState.h"
#include "improve/TeamModel.h"
#include "improve/Walk.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qc::improve {

// Simulated annealing over the rest of the work, in epochs, by two walks that each take
// random blocks of swaps between two of their teams, every gain taken and a loss with a
// chance that falls as the temperature does, cooling geometrically with the work done.
// On many teams, the teams are dealt at random in halves to the walks in each epoch, and
// each walk's best of an epoch joins the other's; on few, each walk anneals the whole
// pool on its own and the better one's best counts. The walks run side by side where a
// second thread can be had, and in turn where not, with the same outcome: the cooling and
// the dealing follow the work, not the clock.
class Annealing {
public:
    Annealing(TeamModel& model, Budget& budget, SearchState& state, int threads);

    // Anneals from the teams as they stand and ends on the best teams seen, with the
    // model's sums rebuilt and the state's rise theirs.
    void Run();

private:
    struct Temperatures {
        double hottest, coolest;
    };
    std::optional<Temperatures> TemperaturesOf(const Heat& heat);
    double PairSpread(const Heat& heat);
    std::optional<std::pair<int, int>> RandomSwap();
    void Prepare(std::vector<Walk>& walks, const Heat& heat);
    void Deal(std::vector<int>& dealt, std::vector<Walk>& walks);
    void Gather(std::vector<Walk>& walks);
    bool Better(double reached) const;

    void WalkEpoch(Walk& walk, Heat& heat, double temperature);
    void Enter(Walk& walk, const Heat& heat) const;
    void Leave(const Walk& walk, Heat& heat);
    void WalkBest(const Walk& walk);
    template <bool Bonds> std::uint64_t Block(Walk& walk, const Heat& heat, double temperature);
    void WorkOut(Walk& walk, Walk::Side& side, std::size_t i, const Heat& heat, int from, int to,
                 std::span<const int> heldFrom, std::span<const int> heldTo, double sign) const;
    bool KeepsRules(const Walk& walk, std::size_t ia, std::size_t ib, std::size_t i,
                    std::size_t j) const;
    template <bool Bonds>
    void Take(Walk& walk, const Heat& heat, std::size_t ia, std::size_t ib, std::size_t i,
              std::size_t j, double gain) const;
    void SnapshotBonded();
    static std::size_t Pick(Walk& walk, std::size_t i, std::array<int, Walk::kBlockSide>& chosen);

    TeamModel& model_;
    Budget& budget_;
    SearchState& state_;
    int threads_;
    bool halves_ = false;
    Random random_{0x5EED};
    // The people a rule between people binds, and their teams as each epoch begins: what a
    // walk sees of those the other walk may be moving, which cannot break the rules
    // between them (see Block).
    std::vector<int> bonded_;
    std::vector<int> bondedTeams_; // per person
};

} // namespace qc::improve
