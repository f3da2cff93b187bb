/*
 * Holds the words for the rule kinds and the checks a rule must pass.
 */
#include "rules/Rules.h"

#include "rules/PersonNames.h"

#include <algorithm>
#include <unordered_set>

namespace qc {

const char* KindWord(RuleKind kind) {
    return kind == RuleKind::Together ? "together" : "apart";
}

std::optional<RuleKind> KindOfWord(std::string_view word) {
    const auto is = [&](std::string_view wanted) {
        // The four-iterator form also compares lengths. Only the word's ASCII capitals are
        // lowered, so "Apart" matches, but `wanted` must be in lower case.
        return std::equal(word.begin(), word.end(), wanted.begin(), wanted.end(),
                          [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
    };
    if (is("together"))
        return RuleKind::Together;
    if (is("apart"))
        return RuleKind::Apart;
    return std::nullopt;
}

Status CheckRule(const Rule& rule, const PersonNames& names) {
    // The checks run in this order and the first to fail is reported, so a one-person rule naming
    // an unknown record is refused for its size.
    if (rule.People.size() < 2)
        return Error{"", std::string("a rule to keep people ") + KindWord(rule.Kind) +
                             " needs two people or more"};
    std::unordered_set<int> seen;
    for (const int record : rule.People) {
        if (record < 1 || record > names.Records())
            return Error{"", "the pool holds no record " + std::to_string(record)};
        if (!seen.insert(record).second)
            return Error{"", names.NameOf(record) + " is named twice in one rule"};
    }
    return {};
}

bool Names(const Rule& rule, int record) {
    return std::find(rule.People.begin(), rule.People.end(), record) != rule.People.end();
}

} // namespace qc
