/*
 * Checks grid shapes and rebuilds the grid's two parallel row-major arrays, the records and the
 * recommended flags, which Reset and Resize keep at the same length of teams times slots. Both
 * check the shape first and change nothing when it is refused.
 */
#include "pool/TeamGrid.h"

#include <algorithm>
#include <cstring>

namespace qc {

Status CheckGridShape(long long teams, long long slots) {
    // Checked in long long so that the product cannot overflow; 200 teams of 200 slots make 40000
    // places, over 32767, and are refused, as is any count below 1.
    if (teams < 1 || slots < 1 || teams * slots > TeamGrid::MaxSlots) {
        const long long places = teams * slots;
        // The count's own noun and verb agree with it: "1 team of 40000 makes 40000 places".
        return Error{"", std::to_string(teams) + (teams == 1 ? " team of " : " teams of ") +
                             std::to_string(slots) + (teams == 1 ? " makes " : " make ") +
                             std::to_string(places) + (places == 1 ? " place" : " places") +
                             "; at most " + std::to_string(TeamGrid::MaxSlots) +
                             " places are possible."};
    }
    return {};
}

Status TeamGrid::Reset(int teams, int slots) {
    if (Status shape = CheckGridShape(teams, slots); !shape)
        return shape;
    teams_ = teams;
    slots_ = slots;
    cells_.assign(static_cast<std::size_t>(teams) * static_cast<std::size_t>(slots),
                  ProfileRecord{});
    recommended_.assign(cells_.size(), 0);
    return {};
}

Status TeamGrid::Resize(int teams, int slots) {
    // An unchanged shape returns at once and leaves the cells where they are.
    if (teams == teams_ && slots == slots_)
        return {};
    if (Status shape = CheckGridShape(teams, slots); !shape)
        return shape;
    std::vector<ProfileRecord> cells(static_cast<std::size_t>(teams) *
                                     static_cast<std::size_t>(slots));
    std::vector<std::uint8_t> recommended(cells.size(), 0);
    const int keepTeams = std::min(teams, teams_);
    const int keepSlots = std::min(slots, slots_);
    // Copies the overlapping corner: the new index uses the new slot count, while At and Index
    // still use the old slots_, so team 1 slot 0 moves from 3 to 5 when slots grow from 3 to 5.
    // The shape is stored only after the copy, and members outside the new shape are dropped.
    for (int t = 0; t < keepTeams; ++t)
        for (int s = 0; s < keepSlots; ++s) {
            cells[static_cast<std::size_t>(t) * slots + s] = std::move(At(t, s));
            recommended[static_cast<std::size_t>(t) * slots + s] = recommended_[Index(t, s)];
        }
    teams_ = teams;
    slots_ = slots;
    cells_ = std::move(cells);
    recommended_ = std::move(recommended);
    return {};
}

} // namespace qc
