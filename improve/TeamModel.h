#pragma once

// Inside the improvement (Improve.h is its interface): the teams every strategy works on,
// the rules a move must keep and the objective it raises.

#include "engine/Eligibility.h"
#include "simulator/Scores.h"
#include "simulator/Simulation.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace qc::improve {

// The sum of expected points, in units of 500 / (defined attributes), is the sum over
// teams of V = P / (n - 1) + R for a team of n >= 2 and V = 2R for a member alone, where P
// sums welcomes . own over ordered pairs of distinct members and R sums the members'
// requirement scores. With the team's sums of welcomes and of own levels,
// P = welcomes sum . own sum - the sum of each member's welcomes . own, so a swap's effect
// on V follows from the two teams' sums alone. The searches rank swaps by estimates in
// doubles (fast, and exact at the usual levels); what they keep is checked in exact
// integers.
//
// People included but left unplaced wait on a bench: a team whose V is always 0, which
// any of its people may leave for a place the recommendation filled, and which takes the
// person they replace. Only the recommendation's people move; everyone placed by hand
// stays, and every team keeps its number of members.
//
// Every search asks KeepsStructure whether a move is allowed, so that a rule added there
// holds for all of them.
class TeamModel {
public:
    struct Person {
        int team;
        int slot; // -1 on the bench
        int id;   // structure position id, or -1
        bool movable;
    };
    struct Team {
        int members = 0;
        double pairWeight = 0;     // 1 / (n - 1) in a team of several, 0 on the bench
        double requiredWeight = 0; // 1 in a team of several, 2 alone, 0 on the bench
        std::vector<int> movable;  // people, by index
        // The sums over the members of their welcomes and own levels, and the same as
        // doubles for the estimates.
        std::vector<WideSum> welcomes, own;
        std::vector<double> welcomesEstimate, ownEstimate;
        std::vector<int> held; // per structure position
        int filled = 0;        // of the structure's places
        int filledAtStart = 0; // the least it may fill
    };
    struct Place {
        int team;
        int slot;
    };

    // The people of the grid's places, and those in play but in no place on the bench
    // (but for `keptOut`); the grid is written over by Write.
    TeamModel(SimulationInput& input, const std::vector<std::uint8_t>& defined,
              const std::vector<std::string>& structure, const std::vector<ProfileRecord>& keptOut);

    // --- Who is where --------------------------------------------------------------------

    const std::vector<Person>& Persons() const { return persons_; }
    const std::vector<Team>& Teams() const { return teams_; }
    int Bench() const { return bench_; } // the index of the bench among the teams
    const std::vector<int>& Movable() const { return movable_; }
    // The teams with movable people, the bench last where anyone waits on it.
    const std::vector<int>& AllOrBench() const { return allOrBench_; }
    // The teams whose movable people x may trade places with.
    const std::vector<int>& PartnerTeams(int x) const;
    // No swap changes anything: every place is kept, or its movers are alone and none wait.
    bool NobodyCanMove() const;

    std::vector<Place> Places() const;
    // Puts everyone back where `places` has them, with the teams' sums worked out afresh.
    void Restore(const std::vector<Place>& places);
    // Puts everyone in their places of `places` in the grid; a place a person left for the
    // bench is emptied, as is every place nobody takes.
    void Write(const std::vector<Place>& places);

    // --- The people's levels -------------------------------------------------------------

    std::size_t Width() const { return width_; }
    const std::int64_t* Welcomes(std::size_t p) const { return &welcomes_[p * width_]; }
    const std::int64_t* Own(std::size_t p) const { return &own_[p * width_]; }
    const double* WelcomesEstimate(std::size_t p) const { return &welcomesEstimate_[p * width_]; }
    const double* OwnEstimate(std::size_t p) const { return &ownEstimate_[p * width_]; }
    WideSum Required(std::size_t p) const { return required_[p]; } // requirement scores' sum
    WideSum Self(std::size_t p) const { return self_[p]; }         // welcomes . own

    // --- The rules a move must keep ------------------------------------------------------

    // The structure rule: no team may end up filling fewer of the structure's places than
    // it did at the start. A team above that may give some up, so that the search can pass
    // between teams that fill the structure in other ways. The bench has no structure.
    bool KeepsStructure(int team, int filledAfter) const {
        return team == bench_ || filledAfter >= teams_[team].filledAtStart;
    }
    // Whether x and y may trade places. Here, to be inlined into the descent's weighing of
    // every candidate: called out of line, the descent took 2% more instructions.
    bool Allowed(int x, int y) const {
        const Person& px = persons_[x];
        const Person& py = persons_[y];
        if (px.id == py.id)
            return true;
        const auto filledAfter = [&](int team, int out, int in) {
            const Team& t = teams_[team];
            return team == bench_ ? 0 : t.filled - Lost(t.held, out) + Won(t.held, in);
        };
        return KeepsStructure(px.team, filledAfter(px.team, px.id, py.id)) &&
               KeepsStructure(py.team, filledAfter(py.team, py.id, px.id));
    }
    std::size_t Kinds() const { return kinds_; } // the structure's distinct positions
    // The structure's places a team holding `held` (per position id) fills.
    int Filled(std::span<const int> held) const;
    // The structure's places a team holding `held` fills fewer when someone of position id
    // leaves it, and more when one comes.
    int Lost(std::span<const int> held, int id) const { return rule_.Spare(held, id) ? 0 : 1; }
    int Won(std::span<const int> held, int id) const { return rule_.Lacks(held, id) ? 1 : 0; }

    // --- The objective -------------------------------------------------------------------

    // How person p and the members of a team act on each other: the team's welcomes sum .
    // p's own levels + p's welcomes . the team's own sum, estimated in doubles.
    double TouchEstimate(const Team& team, std::size_t p) const {
        return Dot(team.welcomesEstimate.data(), OwnEstimate(p), width_) +
               Dot(WelcomesEstimate(p), team.ownEstimate.data(), width_);
    }
    // Whether swapping x and y raises the sum, in exact integers.
    bool Gains(int x, int y) const;
    // Whether the teams of `a` have a larger sum than those of `b`, in exact integers.
    bool ExactlyBetter(const std::vector<Place>& a, const std::vector<Place>& b) const;

    // --- Moves ---------------------------------------------------------------------------

    // x and y trade places, with their teams' sums.
    void Swap(int x, int y);
    // Someone of position idX leaving team a for b, and someone of idY the other way: the
    // positions each holds and the structure's places it fills.
    void Exchange(std::span<int> heldA, int& filledA, std::span<int> heldB, int& filledB, int idX,
                  int idY) const;
    // Team t as a search that kept its own copy hands it back: its movable people, their
    // places (`slotOf`, by person), the positions it holds and the places it fills. Its
    // sums stay as they were, until Restore.
    void Reseat(int t, std::span<const int> movable, std::span<const int> slotOf,
                std::span<const int> held, int filled);

private:
    void Gather(SimulationInput& input, const std::vector<ProfileRecord>& keptOut);
    void Score(const SimulationInput& input, const std::vector<std::uint8_t>& defined);
    void ListTeams();
    void BuildTeams();
    void RefreshEstimates(Team& team);
    WideSum Touch(const Team& team, std::size_t p) const;
    std::pair<WideSum, WideSum> Change(int t, int out, int in) const;

    TeamGrid& grid_;
    StructureRule rule_;
    std::size_t kinds_;
    std::size_t width_ = 0;
    int bench_ = 0;
    std::vector<Person> persons_;
    // Per person: their record in play, which outlives the search.
    std::vector<const ProfileRecord*> records_;
    std::deque<ProfileRecord> owned_;
    std::vector<int> movable_;
    // Per person, width_ apiece: welcomes and own levels exactly, and as doubles for the
    // estimates.
    std::vector<std::int64_t> welcomes_, own_;
    std::vector<double> welcomesEstimate_, ownEstimate_;
    std::vector<WideSum> required_, self_;
    std::vector<Team> teams_;
    std::vector<int> several_, alone_, all_, severalOrBench_, allOrBench_;
};

} // namespace qc::improve
