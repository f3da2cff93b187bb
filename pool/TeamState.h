#pragma once

#include "pool/Records.h"
#include "pool/Result.h"
#include "pool/TeamGrid.h"

#include <cstdint>
#include <vector>

namespace qc {

// The teams being formed: their shape, who sits where, and everyone put in play (placed
// by hand or included in a recommendation).
struct TeamState {
    std::int16_t TeamCount = 1;
    std::int16_t TeamSize = 1;
    qc::TeamGrid TeamGrid;
    std::vector<ProfileRecord> ParticipantList = std::vector<ProfileRecord>(1);
};

int OccupiedCount(const TeamState& teams, int team);
bool HasSeveralMembers(const TeamState& teams, int team);
int TotalPlaced(const TeamState& teams);
// Both shape the grid from TeamCount and TeamSize (or the given last indexes) and refuse
// a shape over the limit, leaving the grid as it was.
Status ClearTeamGrid(TeamState& teams);
Status ResizeTeamGrid(TeamState& teams, int lastTeam, int lastSlot);

// Nobody in play: one empty element.
void ClearParticipantList(TeamState& teams);
// The record fills the list's one empty element, or follows its last one.
void AddParticipant(TeamState& teams, const ProfileRecord& record);

} // namespace qc
