#include "pool/TeamState.h"

#include <algorithm>

namespace qc {

int OccupiedCount(const TeamState& teams, int team) {
    // Every slot counts, not only those up to the first empty one: after a resize people
    // may sit in later slots than empty ones.
    if (team < 0 || team >= teams.TeamGrid.Teams())
        return 0;
    const int slots = std::min<int>(teams.TeamSize, teams.TeamGrid.Slots());
    int count = 0;
    for (int s = 0; s < slots; ++s)
        if (teams.TeamGrid.At(team, s).Occupied())
            ++count;
    return count;
}

bool HasSeveralMembers(const TeamState& teams, int team) {
    return OccupiedCount(teams, team) > 1;
}

int TotalPlaced(const TeamState& teams) {
    const int count = std::min<int>(teams.TeamCount, teams.TeamGrid.Teams());
    int total = 0;
    for (int t = 0; t < count; ++t)
        total += OccupiedCount(teams, t);
    return total;
}

Status ClearTeamGrid(TeamState& teams) {
    return teams.TeamGrid.Reset(teams.TeamCount, teams.TeamSize);
}

Status ResizeTeamGrid(TeamState& teams, int lastTeam, int lastSlot) {
    return teams.TeamGrid.Resize(lastTeam + 1, lastSlot + 1);
}

void ClearParticipantList(TeamState& teams) {
    teams.ParticipantList.assign(1, ProfileRecord{});
}

void AddParticipant(TeamState& teams, const ProfileRecord& record) {
    if (!teams.ParticipantList.empty() && !teams.ParticipantList.back().Occupied())
        teams.ParticipantList.back() = record;
    else
        teams.ParticipantList.push_back(record);
}

} // namespace qc
