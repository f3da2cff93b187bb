#pragma once

// Inside the improvement (Improve.h is its interface).

#include "improve/Budget.h"
#include "improve/TeamModel.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qc::improve {

// Where few people can move: weighs every allowed placement of the movable people over the
// teams' movable places, team by team, remembering the best rest for each set of people
// already placed. Finished, it proves the best teams there are under the rules. Under
// rules between people, the placements it weighs are those that meet every one of them
// (TeamModel::Keeps for each team's choice, with whoever it holds and whoever earlier
// teams took), however the teams it starts from stand.
class ExactSearch {
public:
    ExactSearch(const TeamModel& model, Budget& budget);

    // Few enough people who can move that every allowed placement can be weighed.
    bool Fits() const;
    enum class Outcome {
        Proven,        // the best of them is in `best`, if it beats those teams
        NoneMeetRules, // no placement meets every rule between people; `best` as it was
        Cut,           // the clock or the stop request cut it short; `best` as it was
    };
    // Weighs them all and takes the best into `best` if it beats those teams (fewer rules
    // broken, or a larger sum). Only the whole search proves anything.
    Outcome Run(std::vector<TeamModel::Place>& best);

private:
    // A team with movable places, as every placement of the search sees it.
    struct Level {
        int team;
        std::size_t places; // its movable places
        std::size_t before; // the movable places of the teams weighed before it
        double fixedPairs;  // the pairs among its fixed members
        WideSum fixedRequired;
        std::vector<double> withFixed; // per mover: their pairs with the fixed members
        std::vector<int> fixedHeld;    // the positions its fixed members hold
    };
    bool Moves(int p) const;
    void TeamMovers();
    void Prepare();
    bool FixedMeetRules() const;
    Level LevelOf(int team, const std::vector<int>& fixed, std::size_t before) const;
    double Pair(int p, int q) const;
    bool Weigh(std::size_t level);
    void WeighSubset(std::size_t level, std::uint32_t used, std::uint32_t subset);
    bool Allowed(const Level& at, std::uint32_t used, std::uint32_t subset);
    std::vector<TeamModel::Place> Placement() const;
    bool MustEnd();

    const TeamModel& model_;
    Budget& budget_;
    std::vector<int> movable_;                  // the movers: the model's, but for groups
    std::vector<std::vector<int>> teamMovable_; // per team, its movers
    std::size_t movers_ = 0;
    std::vector<Level> levels_;
    std::vector<double> mutual_; // the pair values among the movers, movers_ apiece
    // Per level and set of movers placed in the teams before it: the best value of the rest
    // and the movers this team takes for it.
    std::vector<std::vector<double>> bestRest_;
    std::vector<std::vector<std::uint32_t>> choice_;
    std::vector<int> chosen_, held_; // a subset's, kept between subsets
    std::vector<TeamModel::Arrival> coming_;
    std::vector<int> moverOf_; // per person: their index among the movers, or -1
    std::uint64_t work_ = 0;
    bool cut_ = false;
};

} // namespace qc::improve
