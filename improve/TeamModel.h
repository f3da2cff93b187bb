#pragma once

// Inside the improvement (Improve.h is its interface): the teams every strategy works on,
// the rules a move must keep and the objective it raises.

#include "engine/Eligibility.h"
#include "improve/Improve.h"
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
// Every search asks Keeps whether a move is allowed, so that a rule added there holds for
// all of them.
class TeamModel {
public:
    struct Person {
        int team;
        int slot; // -1 on the bench
        int id;   // structure position id, or -1
        bool movable;
        bool bonded;  // a rule between people binds them to someone of the model
        bool leftOut; // in play, in no place: a rule kept them out of the teams
        bool staysIn; // brought in where a rule had kept them out: they stay in the teams
        bool ruled;   // bonded or staysIn: Keeps looks at them
        bool grouped; // in a team, as the teams came, with someone kept together with them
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
    // (but for `keptOut`); the grid is written over by Write. The rules bind them as
    // `rules` names them.
    TeamModel(SimulationInput& input, const std::vector<std::uint8_t>& defined,
              const std::vector<std::string>& structure, const std::vector<ProfileRecord>& keptOut,
              const ImproveRules& rules);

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

    // Someone joining a team in a move, from the team they leave (the bench for none).
    struct Arrival {
        int person;
        int from;
    };
    // The one check of every move, which every strategy asks of each team a move changes:
    // the people of `coming` join `team`, which then fills `filledAfter` of the
    // structure's places, and where(q) tells the team of anyone else once the move is made
    // (the bench for someone in no team; any number but a team's or the bench's for "in
    // some other team"). A swap asks it of both its teams, the exact search of each team's
    // whole choice of people. A rule added here holds for every strategy. `Bonds` false
    // leaves out the rules between people, for a model without them, at no cost.
    template <bool Bonds = true, class Where>
    bool Keeps(int team, int filledAfter, std::span<const Arrival> coming, Where&& where) const {
        if (!KeepsStructure(team, filledAfter))
            return false;
        if constexpr (Bonds)
            for (const Arrival& arrival : coming)
                if (persons_[arrival.person].ruled &&
                    !KeepsRulesOf(arrival.person, arrival.from, team, where))
                    return false;
        return true;
    }
    // Whether x and y may trade places. Here, to be inlined into the descent's weighing of
    // every candidate: called out of line, the descent took 2% more instructions.
    bool Allowed(int x, int y) const {
        const Person& px = persons_[x];
        const Person& py = persons_[y];
        const auto filledAfter = [&](int team, int out, int in) {
            const Team& t = teams_[team];
            return team == bench_ ? 0 : t.filled - Lost(t.held, out) + Won(t.held, in);
        };
        if (!px.ruled && !py.ruled) {
            if (px.id == py.id)
                return true;
            return Keeps<false>(px.team, filledAfter(px.team, px.id, py.id), {}, 0) &&
                   Keeps<false>(py.team, filledAfter(py.team, py.id, px.id), {}, 0);
        }
        // Where both hold one position, each team fills what it did.
        const bool same = px.id == py.id;
        const auto where = [&](int q) {
            return q == x ? py.team : q == y ? px.team : persons_[q].team;
        };
        const Arrival toA{y, py.team};
        const Arrival toB{x, px.team};
        return Keeps(px.team, same ? teams_[px.team].filled : filledAfter(px.team, px.id, py.id),
                     {&toA, 1}, where) &&
               Keeps(py.team, same ? teams_[py.team].filled : filledAfter(py.team, py.id, px.id),
                     {&toB, 1}, where);
    }
    std::size_t Kinds() const { return kinds_; } // the structure's distinct positions
    // The structure's places a team holding `held` (per position id) fills.
    int Filled(std::span<const int> held) const;
    // The structure's places a team holding `held` fills fewer when someone of position id
    // leaves it, and more when one comes.
    int Lost(std::span<const int> held, int id) const { return rule_.Spare(held, id) ? 0 : 1; }
    int Won(std::span<const int> held, int id) const { return rule_.Lacks(held, id) ? 1 : 0; }

    // Whether any rule between people binds two people of the model, or someone a rule
    // kept out waits: whether the rules between people ask anything of the search.
    bool HasRules() const { return !bonds_.empty() || anyLeftOut_; }
    // The rules between people broken by the teams of `places`, each once.
    int Broken(const std::vector<Place>& places) const;
    // Whether the teams of `a` break fewer rules than those of `b`, or as many and have a
    // larger sum in exact integers: fewer broken rules are better than any gain.
    bool Better(const std::vector<Place>& a, const std::vector<Place>& b) const;
    // Whether person p, where they stand, breaks a rule with anyone in a team.
    bool Breaks(int p) const;
    // The people kept together with p.
    std::vector<int> TogetherWith(int p) const;

    // The teams' empty places, slot by slot, which people kept out by a rule may take.
    const std::vector<int>& EmptySlots(int team) const { return emptySlots_[team]; }
    // Person p, whom a rule kept out, leaves the bench for an empty place of the team, and
    // stays in the teams from then on.
    void Seat(int p, int team, int slot);
    // Person p of the recommendation's moves to an empty place of another team, to make
    // room for someone a rule kept out; their place is empty until that one takes it.
    void Relocate(int p, int team, int slot);
    // Marks those who share a team with someone kept together with them, as the teams
    // came: no swap moves them (Keeps), so a group moves only whole, and the exact search
    // holds them where they are.
    void MarkGroups();
    // --- The objective -------------------------------------------------------------------

    // How person p and the members of a team act on each other: the team's welcomes sum .
    // p's own levels + p's welcomes . the team's own sum, estimated in doubles.
    double TouchEstimate(const Team& team, std::size_t p) const {
        return Dot(team.welcomesEstimate.data(), OwnEstimate(p), width_) +
               Dot(WelcomesEstimate(p), team.ownEstimate.data(), width_);
    }
    // Whether swapping x and y raises the sum, in exact integers.
    bool Gains(int x, int y) const;
    // How much swapping x and y raises the sum, from the exact changes, as a double.
    double SwapGain(int x, int y) const;
    // How much the team's V rises when the people of `coming` (on the bench) join it, as a
    // double.
    double JoinGain(int team, std::span<const int> coming) const;
    // How much the team's V rises when `in` takes the place of `out`, as a double.
    double ReplaceGain(int team, int out, int in) const;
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
    // The structure rule: no team may end up filling fewer of the structure's places than
    // it did at the start. A team above that may give some up, so that the search can pass
    // between teams that fill the structure in other ways. The bench has no structure.
    bool KeepsStructure(int team, int filledAfter) const {
        return team == bench_ || filledAfter >= teams_[team].filledAtStart;
    }
    // What the rules between people ask of person p joining `to` from `from`: someone
    // brought in stays in the teams, and the rules with others (KeepsBonds).
    template <class Where> bool KeepsRulesOf(int p, int from, int to, Where&& where) const {
        if (to == bench_ && persons_[p].staysIn)
            return false;
        return KeepsBonds(p, from, to, where);
    }
    // A rule between person p and `other`: kept apart, or together.
    struct Bond {
        int other;
        bool apart;
        auto operator<=>(const Bond&) const = default;
    };
    // The rules between people for person p moving from team `from` to `to` (either may
    // be the bench), with where(q) the team of anyone else after the move: in a team, p
    // shares it with nobody kept apart from them and is in the team of everyone placed
    // who is kept together with them; leaving the teams, p leaves nobody kept together
    // with them behind in the team.
    template <class Where> bool KeepsBonds(int p, int from, int to, Where&& where) const {
        for (std::size_t k = bondStart_[p]; k < bondStart_[p + 1]; ++k) {
            const Bond& bond = bonds_[k];
            const int t = where(bond.other);
            if (t == bench_)
                continue;
            if (to == bench_) {
                if (!bond.apart && t == from)
                    return false;
            } else if (bond.apart == (t == to)) {
                return false;
            }
        }
        return true;
    }

    void Gather(SimulationInput& input, const std::vector<ProfileRecord>& keptOut);
    void Bind(const ImproveRules& rules);
    void Rebuild();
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
    std::vector<std::vector<int>> emptySlots_; // per team
    // Per person: their index in input.BaselinePool, or -1 for a copy of their own.
    std::vector<int> inPlay_;
    // Per person, from bondStart_[p]: their rules with others, each once.
    std::vector<std::size_t> bondStart_;
    std::vector<Bond> bonds_;
    // The rules that bind two people or more of the model, their people from
    // ruleStart_[r], for counting the broken ones.
    std::vector<std::size_t> ruleStart_;
    std::vector<int> ruleMembers_;
    std::vector<bool> ruleApart_;
    bool anyLeftOut_ = false;
};

} // namespace qc::improve
