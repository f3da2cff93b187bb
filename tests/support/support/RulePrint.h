/*
 * Gives GoogleTest PrintTo overloads for the rule types of namespace qc, so that a failed
 * expectation shows a rule as its kind word and people, such as apart{1,4}.
 */
#pragma once

#include "rules/BrokenRules.h"
#include "rules/Conflicts.h"
#include "rules/Rules.h"
#include "rules/RulesState.h"

#include <ostream>
#include <vector>

namespace qc {

// Rules and what is said of them as a failed check shows them: "apart{1,4}".

inline void PrintNumbers(const std::vector<int>& numbers, std::ostream* os) {
    *os << '{';
    // A comma goes before every number but the first; an empty list prints as {}.
    for (std::size_t i = 0; i < numbers.size(); ++i)
        *os << (i ? "," : "") << numbers[i];
    *os << '}';
}

inline void PrintTo(const Rule& rule, std::ostream* os) {
    *os << KindWord(rule.Kind);
    PrintNumbers(rule.People, os);
}

inline void PrintTo(const BrokenRule& broken, std::ostream* os) {
    *os << "rule " << broken.Rule;
    PrintNumbers(broken.People, os);
}

inline void PrintTo(const RuleLeftOut& left, std::ostream* os) {
    *os << "record " << left.Record << " for rule " << left.Rule;
}

inline void PrintTo(const RuleConflict& c, std::ostream* os) {
    *os << "kind " << static_cast<int>(c.Kind) << " rules";
    PrintNumbers(c.Rules, os);
    *os << " people";
    PrintNumbers(c.People, os);
    *os << " placed{";
    // Each placed person prints as record@team followed by a space, and the conflict ends with
    // needed/available.
    for (const PlacedPerson& p : c.Placed)
        *os << p.Record << "@" << p.Team << ' ';
    *os << "} " << c.Needed << "/" << c.Available;
}

} // namespace qc
