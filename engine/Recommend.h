#pragma once

#include "pool/Records.h"
#include "pool/Result.h"

#include <cstdint>
#include <string_view>

namespace qc {

struct Primary;

// The recommendation: recomputes the team shape from the objective and the checked
// count, reads the checked people from the pool file in Available-list order, adds them
// to the participants, computes PositionAverages and fills the empty slots in serpentine
// order, each with the eligible remaining person of the highest score (ties to the
// earliest). Placed people leave the Available list; Primary.Controls ends as the main
// window is to show it.
//
// Scores are exact 64-bit integers, so the ranking is the one of the whole-number sums
// at any size. A grid smaller than the recomputed shape grows to it, keeping everyone
// placed. Refused with nothing changed: a shape beyond the grid's limit, or a pool file
// that cannot be read (with the file and the reason). Nothing checked: nothing happens.
Status Recommend(Primary& p);

// The score of a person for slot `slot` of team `team`, against the grid, TeamSize and
// PositionAverages as they stand. The run computes the same value from running sums.
std::int64_t SlotScore(const Primary& p, const ProfileRecord& candidate, int team, int slot);

// The index of the last PositionList entry equal to the position (both trimmed, case
// sensitive), or 0 when there is none.
int PositionLookup(const Primary& p, std::string_view position);

// A 32-bit float rounded half away from zero: 2.5 gives 3, -2.5 gives -3.
int RoundHalfAway(float x);

// What the holders of each position welcome in a colleague, per attribute: the rounded
// mean of their compatibility levels. A position nobody holds welcomes nothing (all 0).
void ComputePositionAverages(Primary& p);

} // namespace qc
