#pragma once

#include "rules/Rules.h"

#include <span>
#include <vector>

namespace qc {

// The rules as they bind the people in play of one run (a recommendation, a check of its
// conflicts): each person is an index into the run's list of record numbers, and people
// whom together rules join, directly or through overlapping rules, form one group, which
// must share a team. A person in apart rules only is a group alone. Apart rules then keep
// groups apart: the groups of an apart rule's people must all be in different teams.
//
// Only people in play count: a rule is cut down to those of its people in the list, and
// one left with fewer than two asks nothing. A record listed twice is taken at its first
// place only.
class BoundRules {
public:
    // No rules: nobody is in a group.
    BoundRules() = default;
    BoundRules(const RuleSet& rules, std::span<const int> records);

    // No rule binds two people in play: every question below has the trivial answer.
    bool Empty() const { return groups_.empty(); }

    int People() const { return static_cast<int>(groupOf_.size()); }
    // The group of person p, or -1 when no rule binds them to anyone in play.
    int GroupOf(int person) const { return groupOf_[person]; }

    int Groups() const { return static_cast<int>(groups_.size()); }
    // The group's people, in the order of the run's list.
    std::span<const int> Members(int group) const { return groups_[group].Members; }
    // The together rules that joined the group, in the set's order; none for a person alone.
    std::span<const int> TogetherRules(int group) const { return groups_[group].Together; }
    // The apart sets (below) that hold the group.
    std::span<const int> ApartSetsOf(int group) const { return groups_[group].Apart; }

    // An apart rule as it binds groups: its rule's index in the set and the groups of its
    // people in play, each once. Only rules that keep two groups or more apart are sets.
    int ApartSets() const { return static_cast<int>(apart_.size()); }
    int ApartRule(int set) const { return apart_[set].Rule; }
    std::span<const int> ApartGroups(int set) const { return apart_[set].Groups; }

    // Two people of one group whom an apart rule keeps apart: they cannot be both together
    // and apart, and no teams meet the rules.
    struct Clash {
        int ApartRule = 0; // its index in the set
        int Group = 0;
        int First = 0; // the two people, in the order of the apart rule
        int Second = 0;
    };
    const std::vector<Clash>& Clashes() const { return clashes_; }

private:
    struct Group {
        std::vector<int> Members;
        std::vector<int> Together;
        std::vector<int> Apart;
    };
    struct ApartSet {
        int Rule = 0;
        std::vector<int> Groups;
    };

    std::vector<int> groupOf_;
    std::vector<Group> groups_;
    std::vector<ApartSet> apart_;
    std::vector<Clash> clashes_;
};

} // namespace qc
