#pragma once

#include "engine/Recommend.h"

#include <string>
#include <vector>

namespace qc::test {

// The placement as it was before its scan was laid out in columns and shared between two
// threads, kept to check the placement against: the same arguments, the same teams.
std::vector<bool> ReferencePlacement(TeamState& teams, const std::vector<ProfileRecord>& candidates,
                                     const Scoring& scoring,
                                     const std::vector<std::string>& structure);
RulePlacement ReferencePlacement(TeamState& teams, const std::vector<ProfileRecord>& candidates,
                                 const Scoring& scoring, const std::vector<std::string>& structure,
                                 const PlacementRules& rules);

} // namespace qc::test
