#pragma once

// Inside the improvement (Improve.h is its interface).

#include "improve/Heat.h"
#include "improve/Random.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace qc::improve {

// One thread's part of an epoch of the annealing: swaps between its own teams only, with
// its own random numbers, on its own copy of those teams, so that two walks never write the
// same memory. What it reaches is measured from the epoch's start.
struct alignas(64) Walk { // on cache lines of its own: each thread writes its own
    static constexpr std::size_t kBlockSide = 8; // people of a team in one block, at most

    std::vector<int> teams; // the teams it was dealt; below, by their index here
    Random random;
    double change = 0; // of the sum, in this epoch
    double best = 0;   // the most `change` reached in this epoch, its start's 0 included
    double before = 0; // on the whole pool: the sum's rise in the epochs before
    std::vector<std::pair<int, int>> sinceBest; // the swaps taken since the best
    // Per team: its sums as the annealing reads them, where its movable people start in
    // `members` and how many they are, the positions it holds and the structure's places
    // it fills.
    std::vector<double> sums;
    std::vector<int> members, start, count, held, filled;
    // Per person (of the whole search, only the walk's own used): their index in `members`
    // and their place.
    std::vector<int> at, slot;
    // Per person bound to others by a rule between people: their team as the walk sees it,
    // their own as it moves them and the others' as they stood when the epoch began.
    std::vector<int> team;
    // A block's, kept in the walk rather than on the heap, where they could share a cache
    // line with the other walk's: per person of either team, their term alone, their
    // position, and whether their leaving loses their team a place of the structure and
    // their coming wins the other one.
    struct Side {
        std::array<int, kBlockSide> people, id, lost, won;
        std::array<double, kBlockSide> alone;
        std::uint32_t ready = 0; // a bit per person whose terms are worked out
        bool Ready(std::size_t i) const { return ready >> i & 1; }
    };
    Side x, y;
    std::array<float, Heat::kRow> shift;
};

} // namespace qc::improve
