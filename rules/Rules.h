#pragma once

#include "pool/Result.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qc {

class PersonNames;

// Rules between the people of a pool, every one of them hard: the recommendation never
// breaks one, and where it cannot place someone without breaking one it leaves them out
// and says so.
//
// Rules bind the people in play only: those in the teams and those included in a
// recommendation. A rule among people of whom fewer than two are in play asks nothing,
// and a person left without a place breaks no rule (the recommendation tells who it left
// out for a rule instead).
enum class RuleKind {
    Together, // the people all in one team
    Apart,    // the people each in a team of their own, away from one another
};

// One rule: its kind and its people, named by record number in the pool file (from 1),
// each once, in the order they were given. A rule names two people or more (CheckRule).
// Record numbers, not labels, so that a rename in the profile editor leaves the rule as
// it was; the rules file names the people by label (RulesFile.h).
struct Rule {
    RuleKind Kind = RuleKind::Together;
    std::vector<int> People;

    bool operator==(const Rule&) const = default;
};

// A pool's rules, in the order the rules file lists them. Whatever names a rule (a
// conflict, a broken rule, someone left out) names it by its index in the set.
using RuleSet = std::vector<Rule>;

// The rules file's word for a kind: "together" or "apart".
const char* KindWord(RuleKind kind);
// The kind a word names, in any letter case; none for any other word.
std::optional<RuleKind> KindOfWord(std::string_view word);

// Refuses, with the reason (no file), a rule that names fewer than two people, a person
// twice, or a record the pool does not hold; the people named as `names` names them.
Status CheckRule(const Rule& rule, const PersonNames& names);

// Whether the rule names the record.
bool Names(const Rule& rule, int record);

} // namespace qc
