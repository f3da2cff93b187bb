#pragma once

#include "output/TeamListing.h"
#include "pool/Records.h"
#include "pool/TeamState.h"
#include "rules/Rules.h"
#include "session/Primary.h"

#include <optional>
#include <span>

namespace qc {

// The rules in force for the teams as the print-out and the export list them after the
// teams: every rule in words, then each rule the teams break with the team that breaks it
// ("Team 2: keep apart Lee, Ann and Kim, Bo"; a rule to keep together broken across teams
// once, with its teams: "Teams 1 and 3: keep together ..."). None when there are no rules,
// so that the listing stays as it is without them. People are named as the rules name
// them (PersonNames of `table`); `unplaced` are the Available list's records, nobody in the
// teams (MembersOf).
std::optional<StatedRules> StatedRulesOf(const RuleSet& rules, const TeamState& teams,
                                         std::span<const ProfileRecord> table,
                                         std::span<const int> unplaced);
// The same of the open pool's rules in force (p.Rules) and its teams as they stand.
std::optional<StatedRules> StatedRulesOf(const Primary& p);

} // namespace qc
