/*
 * Updates a rule set for a deleted record and words what changed. RulesWithout works on the set as
 * it was before the delete. DeleteNotice then needs that same set and the names from before, where
 * the deleted record still has its label.
 */
#include "rules/RulesAfterDelete.h"

#include "rules/RuleText.h"

#include <algorithm>

namespace qc {

RulesAfterDelete RulesWithout(const RuleSet& rules, int record) {
    RulesAfterDelete after;
    for (std::size_t r = 0; r < rules.size(); ++r) {
        Rule kept{rules[r].Kind, {}};
        for (const int person : rules[r].People)
            if (person != record)
                kept.People.push_back(person > record ? person - 1 : person);
        const bool named = kept.People.size() < rules[r].People.size();
        // A rule left with fewer than two people goes to Dropped whether or not it named the
        // record.
        if (kept.People.size() < 2) {
            after.Dropped.push_back(static_cast<int>(r));
            continue;
        }
        if (named)
            after.TakenOutOf.push_back(static_cast<int>(r));
        after.Rules.push_back(std::move(kept));
    }
    return after;
}

std::string DeleteNotice(const RulesAfterDelete& after, int record, const RuleSet& before,
                         const PersonNames& namesBefore) {
    std::vector<int> touched = after.TakenOutOf;
    // Only the rules that named the person: a rule that had fewer than two people already
    // (which no file gives) goes without being theirs.
    for (const int r : after.Dropped)
        if (Names(before[r], record))
            touched.push_back(r);
    // Sorted so that the lines follow the order of the rules in the set before.
    std::sort(touched.begin(), touched.end());
    if (touched.empty())
        return {};
    std::string text =
        namesBefore.NameOf(record) + " was taken out of " +
        (touched.size() == 1 ? std::string("a rule") : std::to_string(touched.size()) + " rules") +
        " when the profile was deleted:";
    for (const int r : touched) {
        const bool dropped =
            std::find(after.Dropped.begin(), after.Dropped.end(), r) != after.Dropped.end();
        text +=
            "\n" + RuleText(before[r], namesBefore) +
            (dropped ? " went, as only one person was left in it."
                     : std::string(" keeps the others ") + KindWord(before[r].Kind) + " still.");
    }
    return text;
}

} // namespace qc
