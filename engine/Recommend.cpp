#include "engine/Recommend.h"

#include "engine/Eligibility.h"
#include "engine/RuleGuard.h"
#include "engine/ScanPartner.h"
#include "engine/ScoreColumns.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <climits>
#include <cmath>
#include <memory>
#include <thread>
#include <unordered_map>

namespace qc {
namespace {

constexpr int A = AttributeCount;

// Levels outside their scale occur only in damaged files; they are taken at the nearest
// end of the scale, which keeps every score far inside 32-bit range (with at most 32767
// members a team sum stays below 10^5 and a pair sum below 4 * 10^8, see ScanTurn).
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

// The run's working data: per candidate the terms that do not depend on the slot, laid
// out for the scan (ScoreColumns), and per team running sums over the members in the
// slots before the pass being handed out.
class Placement {
public:
    // `guard`, when there is one, keeps the rules between people; without it the run is
    // the placement as it always was, with no rule to ask.
    Placement(TeamState& teams, std::span<const ProfileRecord> records, const Scoring& scoring,
              const std::vector<std::string>& structure, const PlacementTuning& tuning,
              RuleGuard* guard = nullptr)
        : teams_(teams), records_(records), rule_(structure, scoring.PositionList),
          weights_(WeightsOf(scoring.Attributes)), guard_(guard), columns_(tuning.Kernel),
          threads_(tuning.Threads) {
        // Asked once: the answer costs a call into the system.
        if (threads_ == 0)
            threads_ = UsableCores() >= 2 ? 0 : 1;
        for (int a = 0; a < A; ++a)
            if (weights_.pair[a] != 0)
                attributes_.push_back(a);
        const int pairs = static_cast<int>(attributes_.size());
        const std::size_t count = records.size();
        terms_.Pairs = pairs;
        terms_.Levels.resize(count * 2 * static_cast<std::size_t>(pairs));
        terms_.Fit.resize(count);
        terms_.Look.resize(count);
        terms_.Kind.resize(count);
        ids_.resize(count);
        const PositionRows rows(scoring.PositionList);
        for (std::size_t c = 0; c < count; ++c) {
            const ProfileRecord& r = records[c];
            std::int8_t* levels = terms_.Levels.data() + c * 2 * static_cast<std::size_t>(pairs);
            for (int j = 0; j < pairs; ++j) {
                const int a = attributes_[j];
                levels[2 * j] = static_cast<std::int8_t>(weights_.pair[a] * CompatOf(r, a));
                levels[2 * j + 1] = static_cast<std::int8_t>(weights_.pair[a] * OwnOf(r, a));
            }
            std::int32_t compatSum = 0;
            for (int a = 0; a < A; ++a)
                compatSum += weights_.pair[a] * CompatOf(r, a);
            const std::int64_t fit = FitOf(scoring.Averages, weights_, r, rows.Of(r));
            assert(fit >= INT16_MIN && fit <= INT16_MAX);
            terms_.Fit[c] = static_cast<std::int16_t>(fit);
            terms_.Look[c] = static_cast<std::int16_t>(3 * compatSum);
            ids_[c] = rule_.IdOf(r.Position.Text());
            rule_.AddCandidate(ids_[c]);
            // A structure of more positions than the kinds' bits can tell apart leaves
            // eligibility to the rule itself, asked candidate by candidate.
            terms_.Kind[c] =
                static_cast<std::uint16_t>(rule_.Kinds() < 16 ? 1u << (ids_[c] + 1) : 1u);
        }
        // Under rules a candidate whose group is in a team goes into no other: the scan
        // leaves them out of every other team's places.
        if (guard_) {
            terms_.Home.resize(count);
            for (std::size_t c = 0; c < count; ++c)
                terms_.Home[c] = static_cast<std::int16_t>(guard_->HomeOf(static_cast<int>(c)));
        }
        ownSums_.assign(static_cast<std::size_t>(teams.TeamCount) * A, 0);
        compatSums_.assign(static_cast<std::size_t>(teams.TeamCount) * A, 0);
        held_.assign(static_cast<std::size_t>(teams.TeamCount) * rule_.Kinds(), 0);
        // Without rules and with kinds to tell the structure's positions apart, the scan
        // itself keeps to the eligible candidates.
        kinds_ = rule_.Kinds() < 16;
        byKind_ = !guard_ && kinds_;
        // Otherwise each thread scores a chunk at a time into its own buffer, made here so
        // that the partner never allocates.
        if (!byKind_)
            for (Share& share : shares_)
                share.scores.resize(ScoreChunk * ScoreColumns::Lanes);
    }

    // Fills the empty slots in serpentine order; returns, per candidate, whether placed.
    std::vector<bool> Run() {
        std::vector<bool> placed(records_.size(), false);
        live_ = static_cast<int>(records_.size());
        if (live_ == 0)
            return placed;
        std::vector<int> everyone(records_.size());
        for (std::size_t c = 0; c < everyone.size(); ++c)
            everyone[c] = static_cast<int>(c);
        columns_.Lay(terms_, everyone);
        const int last = teams_.TeamGrid.Slots() - 1;
        bool forward = true;
        for (int s = 0; s < teams_.TeamSize && live_ > 0; ++s) {
            if (s > 0)
                for (int t = 0; t < teams_.TeamCount; ++t)
                    AddMember(t, teams_.TeamGrid.At(t, s - 1));
            for (int i = 0; i < teams_.TeamCount && live_ > 0; ++i) {
                const int t = forward ? i : teams_.TeamCount - 1 - i;
                if (teams_.TeamGrid.At(t, s).Occupied())
                    continue;
                const int pick = Choose(t, s, last);
                if (pick < 0) {
                    // Somebody is always eligible without rules: a pressing structure
                    // names a position that a remaining candidate holds.
                    assert(guard_);
                    guard_->NoteKeptOut(Waiting(), t);
                    guard_->Passed(t);
                    continue;
                }
                const int c = columns_.CandidateAt(pick);
                teams_.TeamGrid.At(t, s) = records_[c];
                teams_.TeamGrid.SetRecommended(t, s, true);
                placed[c] = true;
                rule_.RemoveCandidate(ids_[c]);
                columns_.Retire(pick);
                --live_;
                if (guard_) {
                    guard_->Place(c, t);
                    guard_->Passed(t);
                    TakeHomes(c);
                }
                // The retired stay in the layout, skipped by every scan, until they are
                // an eighth of it: then those still in play are laid out anew.
                if (8 * (columns_.Positions() - live_) > columns_.Positions())
                    columns_.Lay(terms_, Waiting());
            }
            forward = !forward;
        }
        return placed;
    }

private:
    void AddMember(int team, const ProfileRecord& m) {
        if (!m.Occupied())
            return;
        std::int32_t* own = &ownSums_[static_cast<std::size_t>(team) * A];
        std::int32_t* compat = &compatSums_[static_cast<std::size_t>(team) * A];
        for (int a = 0; a < A; ++a) {
            own[a] += OwnOf(m, a);
            compat[a] += CompatOf(m, a);
        }
        const int id = rule_.IdOf(m.Position.Text());
        if (id >= 0)
            ++held_[static_cast<std::size_t>(team) * rule_.Kinds() + id];
    }

    // The homes the candidate's placing gave their group.
    void TakeHomes(int candidate) {
        for (const int p : guard_->GroupOf(candidate)) {
            if (p >= static_cast<int>(terms_.Home.size()))
                continue; // placed before the run
            const auto home = static_cast<std::int16_t>(guard_->HomeOf(p));
            if (terms_.Home[p] == home)
                continue;
            terms_.Home[p] = home;
            if (const int position = columns_.PositionOf(p); position >= 0)
                columns_.SetHome(position, home);
        }
    }

    // The candidates still in play, in Available-list order.
    std::vector<int> Waiting() const {
        std::vector<int> waiting;
        waiting.reserve(static_cast<std::size_t>(live_));
        for (int position = 0; position < columns_.Positions(); ++position)
            if (const int c = columns_.CandidateAt(position); c >= 0)
                waiting.push_back(c);
        return waiting;
    }

    // What a scan found: the best candidate, and under rules, with the structure
    // pressing, the best candidate the rules allow (the spare).
    struct Found {
        ScanBest best;
        ScanBest spare;
    };
    // What a scan looks for: the best (structure and rules), the spare (rules alone), or
    // both at once.
    enum class Looking { Both, Best, Spare };

    // The position in the columns of the eligible candidate with the highest score, the
    // earliest on a tie. Under rules (the guard's), eligible means that both the structure
    // and the rules allow it; where the structure asks only for people the rules keep out,
    // the best candidate the rules allow (the rules are hard, the structure is what a team
    // should contain); -1 when the rules allow nobody.
    int Choose(int t, int s, int last) {
        const bool relations = RelationsCount(teams_, t);
        const bool pair = relations && s > 0;
        turn_ = ScanTurn{};
        if (pair)
            turn_.SetSums({&ownSums_[static_cast<std::size_t>(t) * A], A},
                          {&compatSums_[static_cast<std::size_t>(t) * A], A}, attributes_);
        turn_.PairShift = s == last ? 1 : 0;
        turn_.LookShift = relations && s < last ? (s == 0 ? 2 : 1) : 32;
        team_ = t;
        turn_.Team = t;
        held_span_ = {held_.data() + static_cast<std::size_t>(t) * rule_.Kinds(),
                      static_cast<std::size_t>(rule_.Kinds())};
        pressing_ = rule_.Pressing(held_span_);
        if (pressing_ && kinds_) {
            std::uint32_t lacked = 0;
            for (int id = 0; id < rule_.Kinds(); ++id)
                if (rule_.Lacks(held_span_, id))
                    lacked |= 1u << (id + 1);
            turn_.Eligible = lacked;
        }
        if (guard_)
            guardTurn_ = guard_->TurnOf(t);

        // Under rules with the structure pressing, the spare is wanted only when no
        // candidate both allow: a second scan, over everyone the rules allow, finds it.
        // Where kinds tell the positions apart the first scan leaves out the ineligible,
        // as the scan without rules does.
        looking_ = guard_ && pressing_ && kinds_ ? Looking::Best : Looking::Both;
        Found found = ScanAll();
        if (found.best.Position >= 0 || !pressing_ || !guard_)
            return found.best.Position;
        if (looking_ == Looking::Best) {
            looking_ = Looking::Spare;
            turn_.Eligible = 0xFFFF;
            found = ScanAll();
        }
        return found.spare.Position;
    }

    Found ScanAll() {
        blocks_ = columns_.Blocks();
        if (SharesTheScan()) {
            // Each thread takes pieces from its own end, this one from the front and the
            // partner from the back, until none is left: so each mostly reads the same
            // candidates place after place, and one held up elsewhere leaves its pieces
            // to the other.
            pieceBlocks_ = std::max(64, blocks_ / 32);
            pieces_ = (blocks_ + pieceBlocks_ - 1) / pieceBlocks_;
            claimed_.store(0, std::memory_order_relaxed);
            partner_->Start();
            ScanShare(0);
            partner_->Wait();
        } else {
            shares_[0].found = {};
            ScanRange(shares_[0], 0, blocks_);
            shares_[1].found = {};
        }
        // Whoever found them, the earlier of two equal candidates wins.
        Found found = shares_[0].found;
        Merge(found, shares_[1].found);
        return found;
    }

    static void Merge(Found& into, const Found& other) {
        if (ScanBest::Before(other.best, into.best))
            into.best = other.best;
        if (ScanBest::Before(other.spare, into.spare))
            into.spare = other.spare;
    }

    static constexpr int ScoreChunk = 64; // blocks scored at a time, kept in the first cache

    // One thread's share of a scan.
    struct Share {
        Found found;
        std::vector<std::int32_t> scores;
    };

    bool SharesTheScan() {
        // Below some thousands of candidates a place takes less than meeting costs.
        constexpr int fewest = 512;
        const bool wanted = threads_ >= 2 ? blocks_ >= 2 : threads_ == 0 && blocks_ >= fewest;
        if (!wanted)
            return false;
        if (!partner_)
            partner_ = std::make_unique<ScanPartner>([this] { ScanShare(1); });
        return partner_->Running();
    }

    void ScanShare(int who) {
        Share& share = shares_[who];
        share.found = {};
        for (int k = 0; claimed_.fetch_add(1, std::memory_order_relaxed) < pieces_; ++k) {
            const int piece = who == 0 ? k : pieces_ - 1 - k;
            const int first = piece * pieceBlocks_;
            ScanRange(share, first, std::min(first + pieceBlocks_, blocks_));
        }
    }

    // Scans the blocks [first, end) in order, and takes what it finds into the share.
    void ScanRange(Share& share, int first, int end) {
        Found found;
        if (byKind_) {
            found.best = columns_.Best(turn_, first, end);
            Merge(share.found, found);
            return;
        }
        for (int b = first; b < end; b += ScoreChunk) {
            const int stop = std::min(b + ScoreChunk, end);
            columns_.Scores(turn_, b, stop, share.scores.data());
            const int from = b * ScoreColumns::Lanes;
            const int to = stop * ScoreColumns::Lanes;
            // A score at or below the bar changes nothing, whatever the rules would say:
            // most candidates cost one comparison.
            std::int32_t bar = Bar(found);
            for (int position = from; position < to; ++position)
                if (const std::int32_t score = share.scores[position - from]; score > bar)
                    if (Consider(found, position, score))
                        bar = Bar(found);
        }
        Merge(share.found, found);
    }

    // Whether the structure lets the candidate take the place.
    bool Eligible(int c) const {
        return kinds_ ? (terms_.Kind[c] & turn_.Eligible) != 0
                      : rule_.Eligible(held_span_, pressing_, ids_[c]);
    }

    // The score a candidate must pass to change the choice: none until a best is found.
    // (The spare counts only while there is no best.)
    std::int32_t Bar(const Found& found) const {
        const ScanBest& sought = looking_ == Looking::Spare ? found.spare : found.best;
        return sought.Position < 0 ? INT_MIN : sought.Score;
    }

    // As the placement always chose: the structure and the rules are asked, as the
    // structure always was, only of a candidate whose score would make it the best so far.
    // Whether the best or the spare changed.
    bool Consider(Found& found, int position, std::int32_t score) {
        const int c = columns_.CandidateAt(position);
        if (c < 0)
            return false;
        if (!guard_) {
            if ((found.best.Position < 0 || score > found.best.Score) && Eligible(c)) {
                found.best = {score, position};
                return true;
            }
            return false;
        }
        if (guard_->BoundElsewhere(c, team_))
            return false;
        bool changed = false;
        if (looking_ != Looking::Spare && (found.best.Position < 0 || score > found.best.Score) &&
            Eligible(c) && guard_->Allows(guardTurn_, c)) {
            found.best = {score, position};
            changed = true;
        }
        if (looking_ != Looking::Best && pressing_ &&
            (found.spare.Position < 0 || score > found.spare.Score) &&
            guard_->Allows(guardTurn_, c)) {
            found.spare = {score, position};
            changed = true;
        }
        return changed;
    }

    TeamState& teams_;
    std::span<const ProfileRecord> records_;
    StructureRule rule_;
    Weights weights_;
    RuleGuard* guard_;
    std::vector<int> attributes_; // those whose pair weight is not 0
    CandidateTerms terms_;
    std::vector<int> ids_;
    ScoreColumns columns_;
    int live_ = 0; // candidates still in play
    std::vector<std::int32_t> ownSums_;
    std::vector<std::int32_t> compatSums_;
    std::vector<int> held_;
    bool kinds_ = false;  // the kinds tell the structure's positions apart
    bool byKind_ = false; // and the scan keeps to the eligible
    int threads_ = 0;     // as PlacementTuning, 0 only where the processor has two cores

    // The place being handed out.
    ScanTurn turn_;
    int team_ = 0;
    std::span<const int> held_span_;
    bool pressing_ = false;
    RuleGuard::Turn guardTurn_;
    Looking looking_ = Looking::Both;
    int blocks_ = 0;
    int pieceBlocks_ = 0;
    int pieces_ = 0;
    std::atomic<int> claimed_{0}; // pieces taken by the two threads
    Share shares_[2];
    std::unique_ptr<ScanPartner> partner_; // last: it stops before what it reads goes
};

} // namespace

int RoundHalfAway(float x) {
    const float magnitude = std::fabs(x);
    if (magnitude - std::floor(magnitude) < 0.5f)
        return static_cast<int>(std::trunc(x));
    return static_cast<int>(std::floor(x)) + (x > 0 ? 1 : 0);
}

int PositionLookup(const std::vector<FixedText<12>>& positionList, std::string_view position) {
    const std::string_view wanted = TrimSpaces(position);
    for (int j = static_cast<int>(positionList.size()) - 1; j >= 0; --j)
        if (positionList[j].Text() == wanted)
            return j;
    return 0;
}

PositionAverages ComputePositionAverages(const PoolState& pool) {
    const std::size_t rows = pool.PositionList.size();
    std::vector<std::array<float, A>> sums(rows, std::array<float, A>{});
    const std::size_t profiles = std::min(pool.ProfileTable.size(), pool.PositionIndex.size());
    for (std::size_t k = 0; k < profiles; ++k) {
        const ProfileRecord& r = pool.ProfileTable[k];
        const int row = pool.PositionIndex[k];
        if (r.HasPosition != True16 || row < 0 || static_cast<std::size_t>(row) >= rows)
            continue;
        for (int a = 0; a < A; ++a)
            sums[row][a] += static_cast<float>(r.CompatLevels[a]);
    }
    PositionAverages averages(rows, std::array<std::int16_t, A>{});
    for (std::size_t j = 0; j < rows && j < pool.PositionCount.size(); ++j) {
        // A position nobody holds (entry 0 of a one-profile pool or of a pool whose first
        // profile has none) has no mean; it welcomes nothing.
        if (pool.PositionCount[j] <= 0)
            continue;
        const float count = static_cast<float>(pool.PositionCount[j]);
        for (int a = 0; a < A; ++a)
            averages[j][a] =
                static_cast<std::int16_t>(Clamp(RoundHalfAway(sums[j][a] / count), -32768, 32767));
    }
    return averages;
}

std::int64_t SlotScore(const TeamState& teams, const Scoring& scoring, const ProfileRecord& c,
                       int team, int slot) {
    const Weights w = WeightsOf(scoring.Attributes);
    const int last = teams.TeamGrid.Slots() - 1;
    std::int64_t score =
        FitOf(scoring.Averages, w, c, PositionLookup(scoring.PositionList, c.Position.Text()));
    if (!RelationsCount(teams, team))
        return score;
    const std::int64_t pairWeight = slot == last ? 2 : 1;
    for (int k = 0; k < slot; ++k) {
        const ProfileRecord& m = teams.TeamGrid.At(team, k);
        if (!m.Occupied())
            continue;
        for (int a = 0; a < A; ++a) {
            score += pairWeight * w.pair[a] * CompatOf(c, a) * OwnOf(m, a);
            score += pairWeight * w.pair[a] * OwnOf(c, a) * CompatOf(m, a);
        }
    }
    if (slot < last) {
        const std::int64_t lookWeight = slot == 0 ? 4 : 2;
        for (int a = 0; a < A; ++a)
            score += lookWeight * 3 * w.pair[a] * CompatOf(c, a);
    }
    return score;
}

std::vector<bool> PlaceCandidates(TeamState& teams, std::span<const ProfileRecord> candidates,
                                  const Scoring& scoring, const std::vector<std::string>& structure,
                                  const PlacementTuning& tuning) {
    return Placement(teams, candidates, scoring, structure, tuning).Run();
}

RulePlacement PlaceCandidates(TeamState& teams, std::span<const ProfileRecord> candidates,
                              const Scoring& scoring, const std::vector<std::string>& structure,
                              const PlacementRules& rules, const PlacementTuning& tuning) {
    RuleGuard guard(rules.Rules, rules.CandidateRecords, rules.Placed, teams);
    RulePlacement done;
    done.Placed =
        Placement(teams, candidates, scoring, structure, tuning, guard.Active() ? &guard : nullptr)
            .Run();
    if (!guard.Active())
        return done;
    for (std::size_t c = 0; c < candidates.size(); ++c)
        if (!done.Placed[c])
            if (const int rule = guard.KeptOutBy(static_cast<int>(c)); rule >= 0)
                done.LeftOut.push_back({static_cast<int>(c), rule});
    return done;
}

} // namespace qc
