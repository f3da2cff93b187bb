#pragma once

#include "engine/ScoreColumns.h"
#include "pool/PoolState.h"
#include "pool/Records.h"
#include "pool/TeamState.h"
#include "rules/Rules.h"
#include "rules/TeamMembers.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// What the holders of each position welcome in a colleague, per attribute: one row per
// PositionList entry. The recommendation computes it and hands it on with its teams; the
// simulator scores with the same table.
using PositionAverages = std::vector<std::array<std::int16_t, AttributeCount>>;

// The rounded mean of the holders' compatibility levels, per position and attribute. A
// position nobody holds welcomes nothing (all 0).
PositionAverages ComputePositionAverages(const PoolState& pool);

// What a score is computed from besides the grid: the pool's attributes and positions and
// the averages of this run.
struct Scoring {
    const AttributeTable& Attributes;
    const std::vector<FixedText<12>>& PositionList;
    const PositionAverages& Averages;
};

// How a placement uses the machine: the kernel that scans the candidates and the threads
// that share the scan (0: two where the processor has two cores and the candidates are
// many). The teams are the same whatever they are.
struct PlacementTuning {
    ScanKernel Kernel = ScanKernel::Automatic;
    int Threads = 0;
};

// The placement: fills the empty slots of the TeamCount x TeamSize shape in serpentine
// order, each with the eligible remaining candidate of the highest score (ties to the
// earliest), and returns per candidate whether it was placed. The grid must already hold
// the shape, and the candidates must stay where they are until it returns. Scores are
// exact whole numbers, so the ranking is the one of the whole-number sums at any size.
std::vector<bool> PlaceCandidates(TeamState& teams, std::span<const ProfileRecord> candidates,
                                  const Scoring& scoring, const std::vector<std::string>& structure,
                                  const PlacementTuning& tuning = {});

// The rules between people a placement keeps, with the people as its caller knows them:
// the record number (from 1) of each candidate, in the candidates' order, and of each
// person already in the teams of the shape being filled (MembersOf).
struct PlacementRules {
    const RuleSet& Rules;
    std::span<const int> CandidateRecords;
    const TeamMembers& Placed;
};

// What a placement under rules did: per candidate whether placed, and each candidate it
// left without a place because every place left would have broken a rule, with that
// rule (its index in the set), in the candidates' order.
struct LeftOutCandidate {
    int Candidate = 0; // its index among the candidates
    int Rule = 0;

    bool operator==(const LeftOutCandidate&) const = default;
};
struct RulePlacement {
    std::vector<bool> Placed;
    std::vector<LeftOutCandidate> LeftOut;
};

// The placement under rules (see RuleGuard): a candidate is not eligible for a place that
// would break a rule, a group kept together goes into one team with room for all of it,
// and a place nobody may take stays empty. When no rule binds a candidate, the very run
// of the placement without rules.
RulePlacement PlaceCandidates(TeamState& teams, std::span<const ProfileRecord> candidates,
                              const Scoring& scoring, const std::vector<std::string>& structure,
                              const PlacementRules& rules, const PlacementTuning& tuning = {});

// The score of a person for slot `slot` of team `team`, against the grid and TeamSize as
// they stand. The placement computes the same value from running sums.
std::int64_t SlotScore(const TeamState& teams, const Scoring& scoring,
                       const ProfileRecord& candidate, int team, int slot);

// The index of the last PositionList entry equal to the position (both trimmed, case
// sensitive), or 0 when there is none.
int PositionLookup(const std::vector<FixedText<12>>& positionList, std::string_view position);

// A 32-bit float rounded half away from zero: 2.5 gives 3, -2.5 gives -3.
int RoundHalfAway(float x);

} // namespace qc
