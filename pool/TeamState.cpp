/*
 * Keeps a TeamState's shape, its grid and its participant list consistent. Readers go through
 * TeamPlaces, a view bounded by TeamCount x TeamSize that reads places missing from the grid as
 * empty, and the counts are built on it. ShapeFits checks both the requested shape and the grid it
 * implies, so that ShapeTeams can change the grid without a refusal and only then store the
 * counts.
 */
#include "pool/TeamState.h"

#include <algorithm>
#include <utility>

namespace qc {

namespace {

// The grid's shape after ShapeTeams.
std::pair<int, int> GridFor(const TeamState& teams, int count, int size, GridFit fit) {
    // Empty and Fit give the grid exactly the shape; Cover takes the larger of each dimension, so
    // a 4x6 grid shaped to 3x8 becomes 4x8.
    if (fit != GridFit::Cover)
        return {count, size};
    return {std::max(teams.TeamGrid.Teams(), count), std::max(teams.TeamGrid.Slots(), size)};
}

} // namespace

// Negative counts are clamped to 0, which gives a view with no places.
TeamPlaces::TeamPlaces(const TeamState& teams)
    : grid_(&teams.TeamGrid), teams_(std::max<int>(teams.TeamCount, 0)),
      slots_(std::max<int>(teams.TeamSize, 0)) {}

const ProfileRecord& TeamPlaces::At(int team, int slot) const {
    static const ProfileRecord empty;
    return team < grid_->Teams() && slot < grid_->Slots() ? grid_->At(team, slot) : empty;
}

bool TeamPlaces::Recommended(int team, int slot) const {
    return team < grid_->Teams() && slot < grid_->Slots() && grid_->Recommended(team, slot);
}

int OccupiedCount(const TeamState& teams, int team) {
    // Every slot counts, not only those up to the first empty one: after a resize people
    // may sit in later slots than empty ones.
    const TeamPlaces places(teams);
    if (team < 0 || team >= places.Teams())
        return 0;
    int count = 0;
    for (int s = 0; s < places.Slots(); ++s)
        if (places.Occupied(team, s))
            ++count;
    return count;
}

bool HasSeveralMembers(const TeamState& teams, int team) {
    return OccupiedCount(teams, team) > 1;
}

int TotalPlaced(const TeamState& teams) {
    int total = 0;
    for (int t = 0; t < TeamPlaces(teams).Teams(); ++t)
        total += OccupiedCount(teams, t);
    return total;
}

Status ShapeFits(const TeamState& teams, int count, int size, GridFit fit) {
    if (Status shape = CheckGridShape(count, size); !shape)
        return shape;
    // Both checks are needed: with Cover the grid can exceed the limit even where count x size
    // does not.
    const auto [gridTeams, gridSlots] = GridFor(teams, count, size, fit);
    return CheckGridShape(gridTeams, gridSlots);
}

Status ShapeTeams(TeamState& teams, int count, int size, GridFit fit) {
    if (Status fits = ShapeFits(teams, count, size, fit); !fits)
        return fits;
    const auto [gridTeams, gridSlots] = GridFor(teams, count, size, fit);
    // The grid fits, so neither change can be refused.
    if (fit == GridFit::Empty)
        (void)teams.TeamGrid.Reset(gridTeams, gridSlots);
    else
        (void)teams.TeamGrid.Resize(gridTeams, gridSlots);
    // The narrowing keeps the value, since a shape that passed CheckGridShape has each dimension
    // from 1 to 32767.
    teams.TeamCount = static_cast<std::int16_t>(count);
    teams.TeamSize = static_cast<std::int16_t>(size);
    return {};
}

Status ClearTeamGrid(TeamState& teams) {
    return teams.TeamGrid.Reset(teams.TeamCount, teams.TeamSize);
}

Status ResizeTeamGrid(TeamState& teams, int lastTeam, int lastSlot) {
    return teams.TeamGrid.Resize(lastTeam + 1, lastSlot + 1);
}

void ClearParticipantList(TeamState& teams) {
    // One empty record rather than none, which is the element AddParticipant fills first.
    teams.ParticipantList.assign(1, ProfileRecord{});
}

void AddParticipant(TeamState& teams, const ProfileRecord& record) {
    // Only the last element is tested: an empty record there is overwritten, otherwise the record
    // is appended, so the first participant after a clear takes the empty element's place.
    if (!teams.ParticipantList.empty() && !teams.ParticipantList.back().Occupied())
        teams.ParticipantList.back() = record;
    else
        teams.ParticipantList.push_back(record);
}

} // namespace qc
