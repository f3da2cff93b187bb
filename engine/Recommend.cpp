#include "engine/Recommend.h"

#include "engine/Eligibility.h"
#include "pool/AtomicFile.h"
#include "pool/PoolFile.h"
#include "pool/Primary.h"
#include "setup/ObjectiveRules.h"
#include "setup/Selection.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>

namespace qc {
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

int AverageOf(const Primary& p, int row, int a) {
    if (row < 0 || row >= static_cast<int>(p.PositionAverages.size()))
        return 0;
    return Clamp(p.PositionAverages[row][a], -3, 3);
}

std::int64_t FitOf(const Primary& p, const Weights& w, const ProfileRecord& c, int row) {
    std::int64_t fit = 0;
    for (int a = 0; a < A; ++a)
        fit += w.fit[a] * AverageOf(p, row, a) * OwnOf(c, a);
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
bool RelationsCount(const Primary& p, int team) {
    return p.TeamSize != 1 || OccupiedInRow(p.TeamGrid, team) > 1;
}

// The checked records, read from the pool file with one open and one positioned read
// each; equal to ReadRecord of every number.
Result<std::vector<ProfileRecord>> ReadRecords(const std::string& path,
                                               const std::vector<int>& numbers) {
    std::vector<ProfileRecord> records;
    records.reserve(numbers.size());
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            return SystemError(path);
        for (int n : numbers) {
            auto record = ReadRecord(path, n);
            if (!record)
                return record.error();
            records.push_back(std::move(*record));
        }
        return records;
    }
    std::array<char, ProfileRecordSize> bytes{};
    for (int n : numbers) {
        if (n < 1) {
            records.emplace_back();
            continue;
        }
        const off_t offset = static_cast<off_t>(n - 1) * static_cast<off_t>(ProfileRecordSize);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got =
                ::pread(fd, bytes.data() + done, bytes.size() - done, offset + done);
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                Error error = SystemError(path);
                ::close(fd);
                return error;
            }
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        records.push_back(done < bytes.size() ? ProfileRecord{} : DecodeProfile(bytes));
    }
    ::close(fd);
    return records;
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
    Placement(Primary& p, const std::vector<ProfileRecord>& records)
        : p_(p), records_(records), rule_(p.Objective.Structure, p.PositionList),
          weights_(WeightsOf(p.AttributeTable)) {
        const std::size_t count = records.size();
        vectors_.assign(count * PairWidth, 0);
        fit_.resize(count);
        lookahead_.resize(count);
        ids_.resize(count);
        alive_.resize(count);
        const PositionRows rows(p.PositionList);
        for (std::size_t c = 0; c < count; ++c) {
            const ProfileRecord& r = records[c];
            std::int32_t* v = &vectors_[c * PairWidth];
            std::int64_t compatSum = 0;
            for (int a = 0; a < A; ++a) {
                v[a] = weights_.pair[a] * CompatOf(r, a);
                v[A + a] = weights_.pair[a] * OwnOf(r, a);
                compatSum += v[a];
            }
            fit_[c] = FitOf(p, weights_, r, rows.Of(r));
            lookahead_[c] = 3 * compatSum;
            ids_[c] = rule_.IdOf(r.Position.Text());
            rule_.AddCandidate(ids_[c]);
            alive_[c] = static_cast<int>(c);
        }
        sums_.assign(static_cast<std::size_t>(p.TeamCount) * PairWidth, 0);
        held_.assign(static_cast<std::size_t>(p.TeamCount) * rule_.Kinds(), 0);
    }

    // Fills the empty slots in serpentine order; returns, per candidate, whether placed.
    std::vector<bool> Run() {
        std::vector<bool> placed(records_.size(), false);
        const int last = p_.TeamGrid.Slots() - 1;
        bool forward = true;
        for (int s = 0; s < p_.TeamSize && !alive_.empty(); ++s) {
            if (s > 0)
                for (int t = 0; t < p_.TeamCount; ++t)
                    AddMember(t, p_.TeamGrid.At(t, s - 1));
            for (int i = 0; i < p_.TeamCount && !alive_.empty(); ++i) {
                const int t = forward ? i : p_.TeamCount - 1 - i;
                if (p_.TeamGrid.At(t, s).Occupied())
                    continue;
                const int pick = Choose(t, s, last);
                const int c = alive_[pick];
                p_.TeamGrid.At(t, s) = records_[c];
                placed[c] = true;
                rule_.RemoveCandidate(ids_[c]);
                alive_.erase(alive_.begin() + pick);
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
    // earliest on a tie.
    int Choose(int t, int s, int last) {
        const bool relations = RelationsCount(p_, t);
        const bool pair = relations && s > 0;
        const std::int64_t pairWeight = s == last ? 2 : 1;
        const std::int64_t lookWeight = relations && s < last ? (s == 0 ? 4 : 2) : 0;
        const std::span<const int> held(held_.data() + static_cast<std::size_t>(t) * rule_.Kinds(),
                                        rule_.Kinds());
        const bool pressing = rule_.Pressing(held);
        const std::int32_t* sum = &sums_[static_cast<std::size_t>(t) * PairWidth];

        int best = -1;
        std::int64_t bestScore = 0;
        for (std::size_t i = 0; i < alive_.size(); ++i) {
            const int c = alive_[i];
            std::int64_t score = fit_[c] + lookWeight * lookahead_[c];
            if (pair) {
                const std::int32_t* v = &vectors_[static_cast<std::size_t>(c) * PairWidth];
                std::int32_t dot = 0;
                for (int k = 0; k < PairWidth; ++k)
                    dot += v[k] * sum[k];
                score += pairWeight * dot;
            }
            if ((best < 0 || score > bestScore) && rule_.Eligible(held, pressing, ids_[c])) {
                best = static_cast<int>(i);
                bestScore = score;
            }
        }
        return best;
    }

    Primary& p_;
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
};

} // namespace

int RoundHalfAway(float x) {
    const float magnitude = std::fabs(x);
    if (magnitude - std::floor(magnitude) < 0.5f)
        return static_cast<int>(std::trunc(x));
    return static_cast<int>(std::floor(x)) + (x > 0 ? 1 : 0);
}

int PositionLookup(const Primary& p, std::string_view position) {
    const std::string_view wanted = TrimSpaces(position);
    for (int j = static_cast<int>(p.PositionList.size()) - 1; j >= 0; --j)
        if (p.PositionList[j].Text() == wanted)
            return j;
    return 0;
}

void ComputePositionAverages(Primary& p) {
    const std::size_t rows = p.PositionList.size();
    std::vector<std::array<float, A>> sums(rows, std::array<float, A>{});
    const std::size_t profiles = std::min(p.ProfileTable.size(), p.PositionIndex.size());
    for (std::size_t k = 0; k < profiles; ++k) {
        const ProfileRecord& r = p.ProfileTable[k];
        const int row = p.PositionIndex[k];
        if (r.HasPosition != True16 || row < 0 || static_cast<std::size_t>(row) >= rows)
            continue;
        for (int a = 0; a < A; ++a)
            sums[row][a] += static_cast<float>(r.CompatLevels[a]);
    }
    p.PositionAverages.assign(rows, std::array<std::int16_t, A>{});
    for (std::size_t j = 0; j < rows && j < p.PositionCount.size(); ++j) {
        // A position nobody holds (entry 0 of a one-profile pool or of a pool whose first
        // profile has none) has no mean; it welcomes nothing.
        if (p.PositionCount[j] <= 0)
            continue;
        const float count = static_cast<float>(p.PositionCount[j]);
        for (int a = 0; a < A; ++a)
            p.PositionAverages[j][a] =
                static_cast<std::int16_t>(Clamp(RoundHalfAway(sums[j][a] / count), -32768, 32767));
    }
}

std::int64_t SlotScore(const Primary& p, const ProfileRecord& c, int team, int slot) {
    const Weights w = WeightsOf(p.AttributeTable);
    const int last = p.TeamGrid.Slots() - 1;
    std::int64_t score = FitOf(p, w, c, PositionLookup(p, c.Position.Text()));
    if (!RelationsCount(p, team))
        return score;
    const std::int64_t pairWeight = slot == last ? 2 : 1;
    for (int k = 0; k < slot; ++k) {
        const ProfileRecord& m = p.TeamGrid.At(team, k);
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

Status Recommend(Primary& p) {
    const int checked = p.Available.CheckedCount();
    if (checked == 0)
        return {};
    const TeamShape shape = ShapeFor(p.Objective, checked);
    if (Status fits = CheckGridShape(shape.TeamCount, shape.TeamSize); !fits)
        return fits;
    // The grid grows to the recomputed shape, so the run never leaves a slot of the shape
    // unvisited; everyone placed stays where they are.
    const int teams = std::max(p.TeamGrid.Teams(), shape.TeamCount);
    const int slots = std::max(p.TeamGrid.Slots(), shape.TeamSize);
    if (Status fits = CheckGridShape(teams, slots); !fits)
        return fits;

    std::vector<int> numbers;
    std::vector<int> listIndex;
    numbers.reserve(checked);
    listIndex.reserve(checked);
    for (int i = 0; i < p.Available.Count(); ++i) {
        if (!p.Available.Item(i).Checked)
            continue;
        numbers.push_back(p.Available.Item(i).RecordNumber);
        listIndex.push_back(i);
    }
    auto records = ReadRecords(p.PoolPath, numbers);
    if (!records)
        return records.status();

    if (Status grown = ResizeTeamGrid(p, teams - 1, slots - 1); !grown)
        return grown;
    p.TeamCount = static_cast<std::int16_t>(shape.TeamCount);
    p.TeamSize = static_cast<std::int16_t>(shape.TeamSize);
    p.ParticipantList.reserve(p.ParticipantList.size() + records->size());
    for (const ProfileRecord& r : *records)
        AddParticipant(p, r);
    ComputePositionAverages(p);

    const std::vector<bool> placed = Placement(p, *records).Run();
    std::vector<bool> leaving(p.Available.Count(), false);
    for (std::size_t c = 0; c < placed.size(); ++c)
        if (placed[c])
            leaving[listIndex[c]] = true;
    p.Available.RemoveMarked(leaving);

    MainControls& controls = p.Controls;
    controls.TeamOutput = true;
    controls.Simulator = true;
    const bool anyChecked = p.Available.CheckedCount() > 0;
    controls.Calculate = anyChecked;
    controls.TeamForSelected = anyChecked;
    controls.Place = anyChecked;
    ResultsText(p);
    UpdateIncludeCaption(p);
    return {};
}

} // namespace qc
