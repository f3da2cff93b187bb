#pragma once

#include "pool/Records.h"
#include "pool/Result.h"

#include <cstdint>
#include <vector>

namespace qc {

// The current placement of people into teams, [team][slot]. Its shape may be larger than
// TeamCount x TeamSize after a recommendation recomputes them; it is never larger than
// MaxSlots places, the most a signed 16-bit slot count can name.
class TeamGrid {
public:
    static constexpr int MaxSlots = 32767;

    TeamGrid() : teams_(1), slots_(1), cells_(1), recommended_(1, 0) {}

    int Teams() const { return teams_; }
    int Slots() const { return slots_; }
    ProfileRecord& At(int team, int slot) { return cells_[Index(team, slot)]; }
    const ProfileRecord& At(int team, int slot) const { return cells_[Index(team, slot)]; }

    // Whether the recommendation chose the person in this place. Improving the teams may
    // move only those: a person placed by hand stays where the user put them.
    bool Recommended(int team, int slot) const { return recommended_[Index(team, slot)] != 0; }
    void SetRecommended(int team, int slot, bool recommended) {
        recommended_[Index(team, slot)] = recommended ? 1 : 0;
    }

    // Replaces the grid by an empty one of that shape.
    Status Reset(int teams, int slots);
    // Gives the grid that shape, keeping everyone whose team and slot still exist.
    Status Resize(int teams, int slots);

private:
    std::size_t Index(int team, int slot) const {
        return static_cast<std::size_t>(team) * static_cast<std::size_t>(slots_) +
               static_cast<std::size_t>(slot);
    }

    int teams_;
    int slots_;
    std::vector<ProfileRecord> cells_;
    std::vector<std::uint8_t> recommended_;
};

// Refusal of a shape over TeamGrid::MaxSlots places; callers show its message.
Status CheckGridShape(long long teams, long long slots);

} // namespace qc
