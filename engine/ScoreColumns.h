#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qc {

// The code that scans the candidates for a place. Every kernel computes the very same
// whole numbers; they differ only in the instructions they use.
enum class ScanKernel {
    Automatic, // the fastest the processor has
    Portable,  // plain C++
    Sse2,      // every x86-64 processor has it
    Avx2,      // chosen at run time where the processor has it
};

// Whether this build and this processor can run the kernel (Automatic always can).
bool KernelAvailable(ScanKernel kernel);
// The kernel Automatic stands for here; any other as it is.
ScanKernel ResolvedKernel(ScanKernel kernel);

// What a candidate's score for a place is computed from, besides the team: per attribute
// that counts in the pair terms (its weight w = Imp x IR x Occ is not 0), the two
// weighted levels w x Compat and w x Own, and the terms that do not depend on the team.
// The levels are clamped to their scales and every weight is at most 27, so a weighted
// level lies within +-81, the fit term within +-19,440 (20 x 4 x 27 x 3 x 3) and the
// lookahead sum within +-4,860 (3 x 20 x 81): they are kept in 8 and 16 bits, which
// halves what every scan reads.
struct CandidateTerms {
    int Pairs = 0;                   // the attributes that count in the pair terms
    std::vector<std::int8_t> Levels; // per candidate 2 x Pairs: w x Compat, w x Own
    std::vector<std::int16_t> Fit;   // per candidate: the fit term
    std::vector<std::int16_t> Look;  // per candidate: 3 x the sum of w x Compat
    std::vector<std::uint16_t> Kind; // per candidate: 1 << (structure id + 1), never 0
    // Under rules, per candidate: the one team they may go to (their group's), or -1 for
    // any; empty without rules.
    std::vector<std::int16_t> Home;
};

// What one place asks of the scan. For the team's members so far, per attribute that
// counts, the sums of their own levels and of their compatibility levels, packed as two
// 16-bit halves of one 32-bit number (own in the low half). A team so large that a sum
// leaves 16 bits is Wide: each sum S is then split as 256 x High + Low, Low from 0 to
// 255, so that both halves stay small and the products exact.
//
// The score of a candidate is
//   Fit + Look x LookWeight + PairWeight x sum(w x Compat x OwnSum + w x Own x CompatSum)
// which is the placement's score to the last unit: with |w x level| <= 81, sums of at most
// 3 x 32,766 and 40 products the pair sum stays below 3.2 x 10^8, twice that below
// 6.4 x 10^8, and the whole score far inside 32 bits.
struct ScanTurn {
    int Pairs = 0; // 0 when the pair term does not count for this place
    bool Wide = false;
    std::array<std::uint32_t, 20> Low{};
    std::array<std::uint32_t, 20> High{};
    int PairShift = 0;               // the pair weight 1 or 2, as a shift
    int LookShift = 32;              // the lookahead weight 2 or 4 as a shift; 32 for none
    std::uint32_t Eligible = 0xFFFF; // the kinds the place takes (see CandidateTerms::Kind)
    int Team = 0;                    // the place's team, which a candidate's Home must be

    // Packs the team's sums of the attributes that count (their indexes in `attributes`).
    void SetSums(std::span<const std::int32_t> ownSums, std::span<const std::int32_t> compatSums,
                 std::span<const int> attributes);
};

// The best score found and where: the position in the columns, -1 when no candidate was
// eligible. Among equal scores the earliest position.
struct ScanBest {
    std::int32_t Score = 0;
    int Position = -1;

    // Whether `a` is to be preferred to `b`: higher, or as high and earlier.
    static bool Before(const ScanBest& a, const ScanBest& b) {
        return a.Position >= 0 && (b.Position < 0 || a.Score > b.Score ||
                                   (a.Score == b.Score && a.Position < b.Position));
    }
};

// The candidates still in play, laid out in blocks of eight, each block holding per
// attribute that counts the eight candidates' two weighted levels side by side (16
// bytes), then their fit, lookahead and kind (16 bytes each): the scan reads them
// straight through, eight at a time, with no indirection. A candidate who takes a place is retired
// (its kind becomes 0, so that no place takes it) and leaves the layout when it is laid out again.
class ScoreColumns {
public:
    static constexpr int Lanes = 8;

    explicit ScoreColumns(ScanKernel kernel);

    // Lays out the candidates `order` (indexes into `terms`), in that order.
    void Lay(const CandidateTerms& terms, std::span<const int> order);
    void Retire(int position);
    // The candidate's group found its team (terms laid out with homes only).
    void SetHome(int position, std::int16_t home);

    int Positions() const { return positions_; }
    int Blocks() const { return (positions_ + Lanes - 1) / Lanes; }
    // The candidate at a position, -1 once retired (or for a position that pads a block).
    int CandidateAt(int position) const { return order_[position]; }
    // Where the candidate is, -1 once retired.
    int PositionOf(int candidate) const { return positionOf_[candidate]; }

    // The eligible candidate of the highest score among the blocks [first, end); homes
    // are not asked (the placement without rules has none).
    ScanBest Best(const ScanTurn& turn, int firstBlock, int endBlock) const;
    // Every score of the blocks [first, end), Lanes per block, into `out`; a retired
    // candidate, a pad, one of a kind the place does not take and one whose home is
    // another team get INT_MIN, which no score reaches.
    void Scores(const ScanTurn& turn, int firstBlock, int endBlock, std::int32_t* out) const;

    // A block's rows: Pairs rows of eight pairs of 8-bit levels, then the fit, the
    // lookahead, the kind and (with homes) the home rows of eight 16-bit numbers.
    struct alignas(16) Row {
        std::uint8_t Bytes[16];
    };

private:
    ScanKernel kernel_;
    int pairs_ = 0;
    int rowsPerBlock_ = 3;
    bool homes_ = false;
    int positions_ = 0;
    std::vector<Row> rows_;
    std::vector<int> order_;
    std::vector<int> positionOf_;
};

} // namespace qc
