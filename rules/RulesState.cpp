/*
 * Words the message telling the user who a recommendation left out because of a rule.
 */
#include "rules/RulesState.h"

#include "rules/RuleText.h"

namespace qc {

std::string LeftOutMessage(const std::vector<RuleLeftOut>& leftOut, const RuleSet& rules,
                           const PersonNames& names) {
    if (leftOut.empty())
        return {};
    const char* why = " as every place left would break a rule:";
    // One person gets a single sentence ending in the rule; several get a count and then one line
    // each.
    if (leftOut.size() == 1)
        return names.NameOf(leftOut[0].Record) + " was left without a place," + why + " " +
               RuleText(rules[leftOut[0].Rule], names) + ".";
    std::string text = std::to_string(leftOut.size()) + " people were left without a place," + why;
    for (const RuleLeftOut& person : leftOut)
        text +=
            "\n" + names.NameOf(person.Record) + " (" + RuleText(rules[person.Rule], names) + ")";
    return text;
}

} // namespace qc
