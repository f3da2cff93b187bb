#pragma once

#include "pool/Records.h"
#include "pool/TeamGrid.h"
#include "pool/TeamState.h"

#include <span>
#include <vector>

namespace qc {

// Who sits in each team, by record number (from 1) in the pool: one list per team, in
// slot order; 0 for a placed person whom the pool as read does not hold.
using TeamMembers = std::vector<std::vector<int>>;

// The records of the people placed in the teams' places (TeamPlaces: TeamCount teams of
// TeamSize). The grid holds copies of the records, not their numbers, so each placed person
// is matched, in team then slot order, to the first record of `table` equal to them that
// is not yet taken, as the simulator's TwinMatch does. The records in `unplaced` (the
// Available list's: nobody there is in a team) are never taken, so that a person placed by
// hand is told from a twin still in the list.
//
// Twins (records equal in every field, notes and levels included) cannot be told apart in
// the teams: when several of them are placed, the first in team order is taken for the
// lowest record number. A rule that names one twin by #N therefore holds for whichever of
// them this order makes record N; the Available list shows both under one label, so the
// user can tell them apart only by changing one of them.
TeamMembers MembersOf(const TeamState& teams, std::span<const ProfileRecord> table,
                      std::span<const int> unplaced = {});
// The same for the places of `teamCount` teams of `teamSize` in the grid (fewer where the
// grid is smaller), for a shape the teams are about to be given.
TeamMembers MembersOf(const TeamGrid& grid, int teamCount, int teamSize,
                      std::span<const ProfileRecord> table, std::span<const int> unplaced = {});

} // namespace qc
