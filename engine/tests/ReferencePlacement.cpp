// The placement as it was written before its scan was laid out in columns: every slot
// scores every remaining candidate one at a time in 64-bit integers, and a pick erases
// the candidate from the list. Kept for the tests alone, as the reference the placement's
// picks must equal.
#include "ReferencePlacement.h"

#include "engine/Eligibility.h"
#include "engine/RuleGuard.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <unordered_map>

namespace qc::test {
namespace {

constexpr int A = AttributeCount;
// A candidate's pair vector: A compatibility weights, then A own-level weights; a team's
// running sums: A own levels, then A compatibility levels, so one dot product gives both
// pair products of every member at once.
constexpr int PairWidth = 2 * A;

// Levels outside their scale occur only in damaged files; they are taken at the nearest
// end of the scale, which keeps every sum far inside 32-bit range (with at most 32767
// members a team sum stays below 10^5 and a pair dot product below 4 * 10^8).
int Clamp(int v, int lo, int hi) {
    return std::clamp(v, lo, hi);
}
int OwnOf(const ProfileRecord& r, int a) {
    return Clamp(r.OwnLevels[a], 0, 3);
}
int CompatOf(const ProfileRecord& r, int a) {
    return Clamp(r.CompatLevels[a], -3, 3);
}

struct Weights {
    std::array<std::int64_t, A> fit{};  // 4 x Imp x RS x Occ
    std::array<std::int32_t, A> pair{}; // Imp x IR x Occ
};

Weights WeightsOf(const AttributeTable& attributes) {
    Weights w;
    for (int a = 0; a < A; ++a) {
        const AttributeRecord& r = attributes[a];
        const int imp = Clamp(r.GeneralImportance, 0, 3);
        const int occ = Clamp(r.Occurrence, 0, 3);
        w.fit[a] = 4LL * imp * Clamp(r.RelevanceBySelf, 0, 3) * occ;
        w.pair[a] = imp * Clamp(r.InterpersonalRelevance, 0, 3) * occ;
    }
    return w;
}

int AverageOf(const PositionAverages& averages, int row, int a) {
    if (row < 0 || row >= static_cast<int>(averages.size()))
        return 0;
    return Clamp(averages[row][a], -3, 3);
}

std::int64_t FitOf(const PositionAverages& averages, const Weights& w, const ProfileRecord& c,
                   int row) {
    std::int64_t fit = 0;
    for (int a = 0; a < A; ++a)
        fit += w.fit[a] * AverageOf(averages, row, a) * OwnOf(c, a);
    return fit;
}

int OccupiedInRow(const TeamGrid& grid, int team) {
    int count = 0;
    for (int s = 0; s < grid.Slots(); ++s)
        if (grid.At(team, s).Occupied())
            ++count;
    return count;
}

// With teams of one the pair and lookahead terms count only for a team that already has
// more than one member in the (wider) grid.
bool RelationsCount(const TeamState& teams, int team) {
    return teams.TeamSize != 1 || OccupiedInRow(teams.TeamGrid, team) > 1;
}

// The position lookup for many people: the last PositionList entry of each trimmed text.
class PositionRows {
public:
    explicit PositionRows(const std::vector<FixedText<12>>& list) {
        for (std::size_t j = 0; j < list.size(); ++j)
            rows_[list[j].Text()] = static_cast<int>(j);
    }
    int Of(const ProfileRecord& r) const {
        const auto found = rows_.find(r.Position.Text());
        return found == rows_.end() ? 0 : found->second;
    }

private:
    std::unordered_map<std::string, int> rows_;
};

// The run's working data: per candidate the terms that do not depend on the slot, and
// per team running sums over the members in the slots before the pass being handed out.
class Placement {
public:
    // `guard`, when there is one, keeps the rules between people; without it the run is
    // the placement as it always was, with no rule to ask.
    Placement(TeamState& teams, const std::vector<ProfileRecord>& records, const Scoring& scoring,
              const std::vector<std::string>& structure, RuleGuard* guard = nullptr)
        : teams_(teams), records_(records), rule_(structure, scoring.PositionList),
          weights_(WeightsOf(scoring.Attributes)), guard_(guard) {
        const std::size_t count = records.size();
        vectors_.assign(count * PairWidth, 0);
        fit_.resize(count);
        lookahead_.resize(count);
        ids_.resize(count);
        alive_.resize(count);
        const PositionRows rows(scoring.PositionList);
        for (std::size_t c = 0; c < count; ++c) {
            const ProfileRecord& r = records[c];
            std::int32_t* v = &vectors_[c * PairWidth];
            std::int64_t compatSum = 0;
            for (int a = 0; a < A; ++a) {
                v[a] = weights_.pair[a] * CompatOf(r, a);
                v[A + a] = weights_.pair[a] * OwnOf(r, a);
                compatSum += v[a];
            }
            fit_[c] = FitOf(scoring.Averages, weights_, r, rows.Of(r));
            lookahead_[c] = 3 * compatSum;
            ids_[c] = rule_.IdOf(r.Position.Text());
            rule_.AddCandidate(ids_[c]);
            alive_[c] = static_cast<int>(c);
        }
        sums_.assign(static_cast<std::size_t>(teams.TeamCount) * PairWidth, 0);
        held_.assign(static_cast<std::size_t>(teams.TeamCount) * rule_.Kinds(), 0);
    }

    // Fills the empty slots in serpentine order; returns, per candidate, whether placed.
    std::vector<bool> Run() {
        std::vector<bool> placed(records_.size(), false);
        const int last = teams_.TeamGrid.Slots() - 1;
        bool forward = true;
        for (int s = 0; s < teams_.TeamSize && !alive_.empty(); ++s) {
            if (s > 0)
                for (int t = 0; t < teams_.TeamCount; ++t)
                    AddMember(t, teams_.TeamGrid.At(t, s - 1));
            for (int i = 0; i < teams_.TeamCount && !alive_.empty(); ++i) {
                const int t = forward ? i : teams_.TeamCount - 1 - i;
                if (teams_.TeamGrid.At(t, s).Occupied())
                    continue;
                int pick = -1;
                if (!guard_) {
                    pick = Choose<false>(t, s, last);
                    // Somebody is always eligible: a pressing structure names a position
                    // that a remaining candidate holds.
                    assert(pick >= 0);
                } else {
                    pick = Choose<true>(t, s, last);
                    if (pick < 0) {
                        guard_->NoteKeptOut(alive_, t);
                        guard_->Passed(t);
                        continue;
                    }
                }
                const int c = alive_[pick];
                teams_.TeamGrid.At(t, s) = records_[c];
                teams_.TeamGrid.SetRecommended(t, s, true);
                placed[c] = true;
                rule_.RemoveCandidate(ids_[c]);
                alive_.erase(alive_.begin() + pick);
                if (guard_) {
                    guard_->Place(c, t);
                    guard_->Passed(t);
                }
            }
            forward = !forward;
        }
        return placed;
    }

private:
    void AddMember(int team, const ProfileRecord& m) {
        if (!m.Occupied())
            return;
        std::int32_t* sum = &sums_[static_cast<std::size_t>(team) * PairWidth];
        for (int a = 0; a < A; ++a) {
            sum[a] += OwnOf(m, a);
            sum[A + a] += CompatOf(m, a);
        }
        const int id = rule_.IdOf(m.Position.Text());
        if (id >= 0)
            ++held_[static_cast<std::size_t>(team) * rule_.Kinds() + id];
    }

    // The position in alive_ of the eligible candidate with the highest score, the
    // earliest on a tie. Under rules (the guard's), eligible means that both the structure
    // and the rules allow it; where the structure asks only for people the rules keep out,
    // the best candidate the rules allow (the rules are hard, the structure is what a team
    // should contain); -1 when the rules allow nobody. Both are asked, as the structure
    // always was, only of a candidate whose score would make it the best so far; without
    // rules nothing is asked of them at all.
    template <bool UnderRules> int Choose(int t, int s, int last) {
        const bool relations = RelationsCount(teams_, t);
        const bool pair = relations && s > 0;
        const std::int64_t pairWeight = s == last ? 2 : 1;
        const std::int64_t lookWeight = relations && s < last ? (s == 0 ? 4 : 2) : 0;
        const std::span<const int> held(held_.data() + static_cast<std::size_t>(t) * rule_.Kinds(),
                                        rule_.Kinds());
        const bool pressing = rule_.Pressing(held);
        const std::int32_t* sum = &sums_[static_cast<std::size_t>(t) * PairWidth];

        int best = -1;
        std::int64_t bestScore = 0;
        int spare = -1; // under rules, with the structure pressing: the best they allow
        std::int64_t spareScore = 0;
        RuleGuard::Turn turn;
        if constexpr (UnderRules)
            turn = guard_->TurnOf(t);
        for (std::size_t i = 0; i < alive_.size(); ++i) {
            const int c = alive_[i];
            if constexpr (UnderRules)
                if (guard_->BoundElsewhere(c, t))
                    continue;
            std::int64_t score = fit_[c] + lookWeight * lookahead_[c];
            if (pair) {
                const std::int32_t* v = &vectors_[static_cast<std::size_t>(c) * PairWidth];
                std::int32_t dot = 0;
                for (int k = 0; k < PairWidth; ++k)
                    dot += v[k] * sum[k];
                score += pairWeight * dot;
            }
            if constexpr (!UnderRules) {
                if ((best < 0 || score > bestScore) && rule_.Eligible(held, pressing, ids_[c])) {
                    best = static_cast<int>(i);
                    bestScore = score;
                }
            } else {
                if ((best < 0 || score > bestScore) && rule_.Eligible(held, pressing, ids_[c]) &&
                    guard_->Allows(turn, c)) {
                    best = static_cast<int>(i);
                    bestScore = score;
                }
                if (pressing && (spare < 0 || score > spareScore) && guard_->Allows(turn, c)) {
                    spare = static_cast<int>(i);
                    spareScore = score;
                }
            }
        }
        return best >= 0 ? best : spare;
    }

    TeamState& teams_;
    const std::vector<ProfileRecord>& records_;
    StructureRule rule_;
    Weights weights_;
    std::vector<std::int32_t> vectors_;
    std::vector<std::int64_t> fit_;
    std::vector<std::int64_t> lookahead_;
    std::vector<int> ids_;
    std::vector<int> alive_; // remaining candidates, in Available-list order
    std::vector<std::int32_t> sums_;
    std::vector<int> held_;
    RuleGuard* guard_;
};

} // namespace

std::vector<bool> ReferencePlacement(TeamState& teams, const std::vector<ProfileRecord>& candidates,
                                     const Scoring& scoring,
                                     const std::vector<std::string>& structure) {
    return Placement(teams, candidates, scoring, structure).Run();
}

RulePlacement ReferencePlacement(TeamState& teams, const std::vector<ProfileRecord>& candidates,
                                 const Scoring& scoring, const std::vector<std::string>& structure,
                                 const PlacementRules& rules) {
    RuleGuard guard(rules.Rules, rules.CandidateRecords, rules.Placed, teams);
    RulePlacement done;
    done.Placed =
        Placement(teams, candidates, scoring, structure, guard.Active() ? &guard : nullptr).Run();
    if (!guard.Active())
        return done;
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (!done.Placed[c])
            if (const int rule = guard.KeptOutBy(static_cast<int>(c)); rule >= 0)
                done.LeftOut.push_back({static_cast<int>(c), rule});
    return done;
}

} // namespace qc::test