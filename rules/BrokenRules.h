#pragma once

#include "rules/PersonNames.h"
#include "rules/Rules.h"
#include "rules/TeamMembers.h"

#include <string>
#include <vector>

namespace qc {

// A rule a team breaks, and whom it concerns there: for a rule to keep apart, its people
// in that team (two or more); for a rule to keep together, all its people who are placed,
// in whichever team (the team holds some of them, another team the others). In the
// order of the rule.
struct BrokenRule {
    int Rule = 0; // its index in the set
    std::vector<int> People;

    bool operator==(const BrokenRule&) const = default;
};

// The rules a set of teams breaks. Only placed people count (see Rules.h): a rule to keep
// apart is broken where two of its people share a team, a rule to keep together where its
// placed people are in more than one team.
struct BrokenRules {
    // One list per team of the TeamMembers, in the order of the set.
    std::vector<std::vector<BrokenRule>> PerTeam;
    // Every broken rule once, in the order of the set.
    std::vector<int> Rules;

    // How many rules are broken, each counted once however many teams break it.
    int Count() const { return static_cast<int>(Rules.size()); }
};

BrokenRules FindBrokenRules(const RuleSet& rules, const TeamMembers& teams);

// What a team's header says of the rules it breaks: "Breaks: keep apart Lee, Ann and
// Kim, Bo", several rules joined by " / "; empty when it breaks none.
std::string BreaksText(const std::vector<BrokenRule>& broken, const RuleSet& rules,
                       const PersonNames& names);

} // namespace qc
