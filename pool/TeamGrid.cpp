#include "pool/TeamGrid.h"

#include "pool/Primary.h"

#include <algorithm>
#include <cstring>

namespace qc {

Status CheckGridShape(long long teams, long long slots) {
    if (teams < 1 || slots < 1 || teams * slots > TeamGrid::MaxSlots)
        return Error{"", std::to_string(teams) + " teams of " + std::to_string(slots) + " make " +
                             std::to_string(teams * slots) + " places; at most " +
                             std::to_string(TeamGrid::MaxSlots) + " places are possible."};
    return {};
}

Status TeamGrid::Reset(int teams, int slots) {
    if (Status shape = CheckGridShape(teams, slots); !shape)
        return shape;
    teams_ = teams;
    slots_ = slots;
    cells_.assign(static_cast<std::size_t>(teams) * static_cast<std::size_t>(slots),
                  ProfileRecord{});
    return {};
}

Status TeamGrid::Resize(int teams, int slots) {
    if (teams == teams_ && slots == slots_)
        return {};
    if (Status shape = CheckGridShape(teams, slots); !shape)
        return shape;
    std::vector<ProfileRecord> cells(static_cast<std::size_t>(teams) *
                                     static_cast<std::size_t>(slots));
    const int keepTeams = std::min(teams, teams_);
    const int keepSlots = std::min(slots, slots_);
    for (int t = 0; t < keepTeams; ++t)
        for (int s = 0; s < keepSlots; ++s)
            cells[static_cast<std::size_t>(t) * slots + s] = std::move(At(t, s));
    teams_ = teams;
    slots_ = slots;
    cells_ = std::move(cells);
    return {};
}

int OccupiedCount(const Primary& p, int team) {
    // Every slot counts, not only those up to the first empty one: after a resize people
    // may sit in later slots than empty ones.
    if (team < 0 || team >= p.TeamGrid.Teams())
        return 0;
    const int slots = std::min<int>(p.TeamSize, p.TeamGrid.Slots());
    int count = 0;
    for (int s = 0; s < slots; ++s)
        if (p.TeamGrid.At(team, s).Occupied())
            ++count;
    return count;
}

bool HasSeveralMembers(const Primary& p, int team) {
    return OccupiedCount(p, team) > 1;
}

int TotalPlaced(const Primary& p) {
    const int teams = std::min<int>(p.TeamCount, p.TeamGrid.Teams());
    int total = 0;
    for (int t = 0; t < teams; ++t)
        total += OccupiedCount(p, t);
    return total;
}

Status ClearTeamGrid(Primary& p) {
    return p.TeamGrid.Reset(p.TeamCount, p.TeamSize);
}

Status ResizeTeamGrid(Primary& p, int lastTeam, int lastSlot) {
    return p.TeamGrid.Resize(lastTeam + 1, lastSlot + 1);
}

void ClearParticipantList(Primary& p) {
    p.ParticipantList.assign(1, ProfileRecord{});
}

void AddParticipant(Primary& p, const ProfileRecord& record) {
    if (!p.ParticipantList.empty() && !p.ParticipantList.back().Occupied())
        p.ParticipantList.back() = record;
    else
        p.ParticipantList.push_back(record);
}

void BuildPositionList(Primary& p) {
    p.PositionList.assign(1, FixedText<12>{});
    p.PositionCount.assign(1, 0);
    p.PositionIndex.assign(p.ProfileTable.size(), 0);
    const int last = static_cast<int>(p.ProfileTable.size()) - 1;
    if (last <= 0)
        return;
    for (int k = 0; k <= last; ++k) {
        const ProfileRecord& profile = p.ProfileTable[k];
        bool found = false;
        for (std::size_t j = 0; j < p.PositionList.size(); ++j) {
            // An empty entry (no characters at all) equals no profile's position.
            const auto& entry = p.PositionList[j];
            if (entry != FixedText<12>{} && entry == profile.Position) {
                p.PositionIndex[k] = static_cast<int>(j);
                ++p.PositionCount[j];
                found = true;
                break;
            }
        }
        if (found || profile.HasPosition != True16)
            continue;
        // Entry 0 belongs to profile 0: when profile 0 has no position it stays empty and
        // the first position found becomes entry 1.
        if (k != 0) {
            p.PositionList.emplace_back();
            p.PositionCount.push_back(0);
        }
        const int j = static_cast<int>(p.PositionList.size()) - 1;
        p.PositionList[j] = profile.Position;
        p.PositionIndex[k] = j;
        p.PositionCount[j] = 1;
    }
}

} // namespace qc
