/*
 * Turns rules and their people into the words the user sees, each person named by
 * PersonNames::NameOf.
 */
#include "rules/RuleText.h"

namespace qc {

std::string PeopleText(std::span<const int> people, const PersonNames& names) {
    std::string text;
    for (std::size_t i = 0; i < people.size(); ++i) {
        if (i > 0)
            text += "; ";
        text += names.NameOf(people[i]);
    }
    return text;
}

std::string RuleText(const Rule& rule, const PersonNames& names) {
    return std::string(rule.Kind == RuleKind::Together ? "Keep together: " : "Keep apart: ") +
           PeopleText(rule.People, names);
}

std::string RuleClause(RuleKind kind, std::span<const int> people, const PersonNames& names) {
    std::string text = std::string("keep ") + KindWord(kind);
    for (std::size_t i = 0; i < people.size(); ++i) {
        // The first person gets a space, the last of several gets " and ", and any other gets ";
        // ". Three people give "keep apart A; B and C".
        text += i == 0 ? " " : i + 1 == people.size() ? " and " : "; ";
        text += names.NameOf(people[i]);
    }
    return text;
}

} // namespace qc
