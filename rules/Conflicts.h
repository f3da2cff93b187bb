#pragma once

#include "rules/PersonNames.h"
#include "rules/Rules.h"

#include <optional>
#include <string>
#include <vector>

namespace qc {

// A person already in a team when a recommendation starts (placed by hand, or by an earlier
// recommendation): they stay where they are.
struct PlacedPerson {
    int Record = 0; // from 1
    int Team = 0;   // from 0, as the grid counts

    bool operator==(const PlacedPerson&) const = default;
};

// What a recommendation is about to do, as far as the rules care.
struct RecommendSetting {
    int TeamCount = 1;
    int TeamSize = 1;
    std::vector<PlacedPerson> Placed;
    // The people it is to place; none: everyone the rules name who is not placed.
    std::optional<std::vector<int>> Candidates;
};

// Why the rules cannot all be met by any teams of the setting. Rules bind the people in
// play only (the placed and the candidates, see Rules.h), and people joined by together
// rules through overlapping rules count as one group.
enum class ConflictKind {
    // A group kept together holds more people than a team has places.
    TogetherBiggerThanTeam,
    // A rule keeps more people apart than there are teams.
    ApartMoreThanTeams,
    // Two people are kept together (directly or through overlapping rules) and apart.
    TogetherAndApart,
    // People already placed break a rule: people kept together placed in different teams,
    // or people kept apart in one team, directly or because someone kept together with a
    // person placed in a team is kept apart from someone placed in that team.
    PlacementBreaksRule,
    // A group kept together needs more places in one team than any team has left: the
    // group of people none of whom is placed, more than the emptiest team holds; or the
    // people to join those placed in a team, more than that team has left.
    NoRoomForTogether,
};

// One conflict, with everything its message names.
struct RuleConflict {
    ConflictKind Kind = ConflictKind::TogetherBiggerThanTeam;
    // The rules that cannot all hold, by index in the set: the together rules first (for
    // TogetherAndApart and PlacementBreaksRule the chain that joins the two people), then
    // the apart rule.
    std::vector<int> Rules;
    // Whom it concerns, records in the order of the rules: the group (TogetherBiggerThanTeam,
    // NoRoomForTogether: those still to be placed), the rule's people in play
    // (ApartMoreThanTeams), the two people kept together and apart (TogetherAndApart,
    // PlacementBreaksRule).
    std::vector<int> People;
    // The placed people the conflict stems from, with their teams (PlacementBreaksRule,
    // NoRoomForTogether in a team).
    std::vector<PlacedPerson> Placed;
    // The places (or teams) needed and those there are: TogetherBiggerThanTeam (people,
    // team size), ApartMoreThanTeams (people, teams), NoRoomForTogether (people, places
    // left in the team or the emptiest team).
    int Needed = 0;
    int Available = 0;

    bool operator==(const RuleConflict&) const = default;
};

// Every conflict of the rules in the setting, in the order of the kinds above, each kind
// in the order of the groups' and rules' first people; empty when none of these stands in
// the way. (Rules can still prove too many for the teams in ways none of these names; the
// recommendation then leaves people out and tells who and which rule.)
std::vector<RuleConflict> FindConflicts(const RuleSet& rules, const RecommendSetting& setting);

// The conflict in a sentence, people named by `names`, rules in words, teams from 1:
// "Lee, Ann and Kim, Bo are kept together (Keep together: Lee, Ann; Kim, Bo) and kept
// apart (Keep apart: Kim, Bo; Lee, Ann)."
std::string ConflictText(const RuleConflict& conflict, const RuleSet& rules,
                         const PersonNames& names);

// The refusal of a recommendation: "The rules cannot all be met, so no teams were
// recommended:" and each conflict on a line of its own.
std::string ConflictsMessage(const std::vector<RuleConflict>& conflicts, const RuleSet& rules,
                             const PersonNames& names);

} // namespace qc
