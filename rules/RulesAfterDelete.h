#pragma once

#include "rules/PersonNames.h"
#include "rules/Rules.h"

#include <string>
#include <vector>

namespace qc {

// The rules follow the pool's changes by record number. A rename in the profile editor
// changes nothing here (the rule still names the record), only the rules file, which is
// written again with the new label (RulesCsv). A delete (DeleteRecord, which moves every
// later record one place up) changes the rules themselves:
struct RulesAfterDelete {
    // The person taken out of every rule, each later record one lower, and a rule left
    // with fewer than two people gone; the rest in their order.
    RuleSet Rules;
    // The rules, by index in the set before, the person was taken out of and that stay.
    std::vector<int> TakenOutOf;
    // The rules, by index in the set before, that went.
    std::vector<int> Dropped;
};

RulesAfterDelete RulesWithout(const RuleSet& rules, int record);

// What the user is told of it, the names as they were before the delete (`before`,
// `namesBefore`): "Lee, Ann was taken out of 2 rules when the profile was deleted:" and a
// line per rule, "Keep apart: Lee, Ann; Kim, Bo; Sun, Li keeps the others apart still." or
// "Keep together: Lee, Ann; Wu, Po went, as only one person was left in it."; empty when the person
// was in no rule.
std::string DeleteNotice(const RulesAfterDelete& after, int record, const RuleSet& before,
                         const PersonNames& namesBefore);

} // namespace qc
