#pragma once

#include "pool/Result.h"
#include "rules/PersonNames.h"
#include "rules/Rules.h"

#include <optional>
#include <string>
#include <vector>

namespace qc {

// Someone a recommendation left without a place because every place left would have
// broken a rule, and that rule (by index in the set).
struct RuleLeftOut {
    int Record = 0;
    int Rule = 0;

    bool operator==(const RuleLeftOut&) const = default;
};

// The open pool's rules as the program keeps them (Primary::Rules): read from the pool's
// rules file with the pool (Refresh), by record number of the pool as read.
struct RulesState {
    RuleSet Rules;
    // Why the rules could not be read (the file, the row): no rules are in force meanwhile,
    // and the recommendation refuses, telling this, until they can.
    std::optional<Error> Unreadable;
    // Whom the last recommendation left out for a rule; none once the pool is read again.
    std::vector<RuleLeftOut> LeftOut;
    // What reading the rules passed over, a sentence each (people of an earlier teams file
    // who are no longer in the pool), for the user to be told.
    std::vector<std::string> Notes;
};

// "Lee, Ann was left without a place, as every place left would break a rule: Keep apart:
// Lee, Ann; Kim, Bo." or, for several, "2 people were left without a place, as every place
// left would break a rule:" and a line each, "Lee, Ann (Keep apart: Lee, Ann; Kim, Bo)";
// empty for nobody.
std::string LeftOutMessage(const std::vector<RuleLeftOut>& leftOut, const RuleSet& rules,
                           const PersonNames& names);

} // namespace qc
