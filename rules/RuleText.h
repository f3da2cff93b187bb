#pragma once

#include "rules/PersonNames.h"
#include "rules/Rules.h"

#include <span>
#include <string>

namespace qc {

// The rules in words, people named as PersonNames names them.

// "Lee, Ann; Kim, Bo": the people joined by "; ", since a label holds a comma itself.
std::string PeopleText(std::span<const int> people, const PersonNames& names);

// A rule as the Rules window lists it: "Keep together: Lee, Ann; Kim, Bo" or
// "Keep apart: Lee, Ann; Kim, Bo; Sun, Li".
std::string RuleText(const Rule& rule, const PersonNames& names);

// A rule as a sentence goes on with it, in lower case, the people joined as a list:
// "keep apart Lee, Ann and Kim, Bo", "keep together Lee, Ann; Kim, Bo and Sun, Li".
// `people` are those the sentence is about (for a broken rule, those who break it).
std::string RuleClause(RuleKind kind, std::span<const int> people, const PersonNames& names);

} // namespace qc
