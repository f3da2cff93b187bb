#pragma once

#include "pool/TeamState.h"
#include "rules/BoundRules.h"
#include "rules/Rules.h"
#include "rules/TeamMembers.h"

#include <span>
#include <vector>

namespace qc {

// The rules as the greedy placement keeps them through one run. The run's people are its
// candidates (0 .. n-1, in their order) and then the people already placed; together rules
// join them into groups that share a team, apart rules keep groups apart (BoundRules).
//
// A candidate may take an empty place of team t when
//   - they are in no group: t keeps room for everyone still to join the groups already in
//     it (the place taken, t's places still to be handed out stay at least that many);
//   - their group is in t already: always (its room was kept);
//   - their group is in another team: never;
//   - their group is in no team yet: t has room for the whole group besides the room kept
//     for others, and no group kept apart from theirs is in t.
// So a group goes into one team with room for all of it, and no rule is broken. A place
// whose turn comes when nobody may take it stays empty; whoever is then left over at the
// end was kept out by a rule, which KeptOutBy names.
class RuleGuard {
public:
    // `placed` lists the records of the people in each team of the shape before the run;
    // `teams` is the grid being filled, whose empty places within its shape are the room.
    RuleGuard(const RuleSet& rules, std::span<const int> candidateRecords,
              const TeamMembers& placed, const TeamState& teams);

    // Whether a rule binds any candidate at all: when not, the guard need not be asked.
    bool Active() const { return active_; }

    // Whether the candidate may take the empty place of this turn in the team. `Turn`
    // holds what the question needs of the team, taken once for all the candidates asked
    // in one turn; the common answers (someone in no group, a group already placed) cost a
    // look at two numbers.
    struct Turn {
        int Team = 0;
        bool RoomForOne = false; // a person in no group keeps the team's kept room
    };
    Turn TurnOf(int team) const { return {team, free_[team] - 1 >= kept_[team]}; }
    bool Allows(const Turn& turn, int candidate) const {
        const int g = bound_.GroupOf(candidate);
        if (g < 0)
            return turn.RoomForOne;
        if (groupTeam_[g] >= 0)
            return groupTeam_[g] == turn.Team;
        return FirstOfGroupAllowed(g, turn.Team);
    }
    bool Allows(int candidate, int team) const { return Allows(TurnOf(team), candidate); }
    // Whether the candidate may go into no team but another, where their group is: such a
    // candidate need not even be scored for this team.
    bool BoundElsewhere(int candidate, int team) const {
        const int home = home_[candidate];
        return home >= 0 && home != team;
    }
    // The team the candidate's group is in, where the candidate may alone go; -1 while
    // the group is in none (or the candidate in no group).
    int HomeOf(int candidate) const { return home_[candidate]; }
    // The people of the candidate's group, the candidate among them (the run's people:
    // candidates, then the people placed before); none for a candidate in no group.
    std::span<const int> GroupOf(int candidate) const {
        const int g = bound_.GroupOf(candidate);
        return g < 0 ? std::span<const int>() : bound_.Members(g);
    }
    // The candidate took a place in the team.
    void Place(int candidate, int team);
    // A turn of an empty place of the team is over, the place taken or not.
    void Passed(int team);
    // The place of this turn in the team stays empty: nobody may take it. Notes, for each
    // candidate still waiting, the rule that keeps them out of it.
    void NoteKeptOut(std::span<const int> waiting, int team);
    // The rule (by index in the set) that last kept the candidate out of a place that then
    // stayed empty; -1 when none did.
    int KeptOutBy(int candidate) const { return keptOutBy_[candidate]; }

private:
    // The group's team is known: its candidates' home.
    void Settle(int g);
    // Whether the first of group g to be placed may go into the team.
    bool FirstOfGroupAllowed(int g, int team) const;
    // The rule that keeps the candidate out of the team (Allows is false); `keptFor` is
    // the rule of a group the team keeps room for, if any.
    int WhyNot(int candidate, int team, int keptFor) const;
    // The first together rule of the group that names the candidate.
    int TogetherRuleOf(int group, int candidate) const;

    const RuleSet& rules_;
    std::span<const int> records_; // the candidates'
    BoundRules bound_;
    bool active_ = false;
    std::vector<int> groupTeam_;               // per group: its team, or -1
    std::vector<int> waiting_;                 // per group: its candidates not yet placed
    std::vector<std::vector<int>> apartTeams_; // per apart set: the teams its groups are in
    std::vector<int> free_;      // per team: its empty places whose turn is still to come
    std::vector<int> kept_;      // per team: the places kept for its groups' waiting
    std::vector<int> keptOutBy_; // per candidate
    std::vector<int> home_;      // per candidate: their group's team, or -1
};

} // namespace qc
