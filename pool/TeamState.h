#pragma once

#include "pool/Records.h"
#include "pool/Result.h"
#include "pool/TeamGrid.h"

#include <cstdint>
#include <vector>

namespace qc {

// The teams being formed: their shape, who sits where, and everyone put in play (placed
// by hand or included in a recommendation). The grid always covers the shape TeamCount x
// TeamSize: ShapeTeams changes the two together. It may be larger, as a recommendation
// that recomputes a smaller shape leaves everyone placed where they are.
struct TeamState {
    std::int16_t TeamCount = 1;
    std::int16_t TeamSize = 1;
    qc::TeamGrid TeamGrid;
    std::vector<ProfileRecord> ParticipantList = std::vector<ProfileRecord>(1);
};

// The places of the teams: TeamCount teams of TeamSize slots over the grid that holds
// them. Every reader of the teams walks these; a place of the grid beyond them is no
// team's. Should the grid ever lack one of them, that place reads as empty.
class TeamPlaces {
public:
    explicit TeamPlaces(const TeamState& teams);

    int Teams() const { return teams_; }
    int Slots() const { return slots_; }
    const ProfileRecord& At(int team, int slot) const;
    bool Occupied(int team, int slot) const { return At(team, slot).Occupied(); }
    bool Recommended(int team, int slot) const;

private:
    const qc::TeamGrid* grid_;
    int teams_;
    int slots_;
};

int OccupiedCount(const TeamState& teams, int team);
bool HasSeveralMembers(const TeamState& teams, int team);
int TotalPlaced(const TeamState& teams);

// How the grid follows a new shape.
enum class GridFit {
    Empty, // an empty grid of the shape
    Fit,   // the shape, keeping everyone whose team and slot still exist
    Cover, // grown where the shape needs more, so that everyone placed stays
};
// Gives the teams the shape `count` x `size` and the grid its change. Refuses a shape, or
// a grid, over the limit and then changes nothing; ShapeFits tells so beforehand.
Status ShapeFits(const TeamState& teams, int count, int size, GridFit fit);
Status ShapeTeams(TeamState& teams, int count, int size, GridFit fit);

// Both shape the grid from TeamCount and TeamSize (or the given last indexes) and refuse
// a shape over the limit, leaving the grid as it was.
Status ClearTeamGrid(TeamState& teams);
Status ResizeTeamGrid(TeamState& teams, int lastTeam, int lastSlot);

// Nobody in play: one empty element.
void ClearParticipantList(TeamState& teams);
// The record fills the list's one empty element, or follows its last one.
void AddParticipant(TeamState& teams, const ProfileRecord& record);

} // namespace qc
