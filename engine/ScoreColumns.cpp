/*
 * Keeps the candidates' score terms in column form, eight candidates to a block, and finds for one
 * place either the best-scoring candidate (Best) or every candidate's score (Scores). Lay writes
 * each block as rows: one row per level pair holding two signed bytes per candidate, then rows of
 * 16-bit fit, look and kind, and a home row when the terms carry homes. Retire and SetHome then
 * change single lanes as placement goes on. ScanTurn::SetSums packs the place's sums into the
 * 16-bit halves the kernels multiply with. A portable, an SSE2 or an AVX2 kernel runs each scan,
 * chosen once when the columns are built, and all three give the same scores.
 */
#include "engine/ScoreColumns.h"

#include <cassert>
#include <climits>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set only on x86 builds; the SSE2 and AVX2 kernels and the CPU check for AVX2 exist only where it
// is set.
#define QC_SCAN_X86 1
#endif

namespace qc {
namespace {

using Row = ScoreColumns::Row;
// A block holds eight candidates, so one 16-byte row carries eight 16-bit numbers, or eight pairs
// of bytes.
constexpr int Lanes = ScoreColumns::Lanes;

// memcpy reads the lane's two bytes at any alignment and without breaking aliasing rules; the
// value comes back sign-extended to 32 bits.
std::int32_t Read16(const Row& row, int lane) {
    std::int16_t value;
    std::memcpy(&value, row.Bytes + 2 * lane, sizeof value);
    return value;
}

void Write16(Row& row, int lane, std::int16_t value) {
    std::memcpy(row.Bytes + 2 * lane, &value, sizeof value);
}

// Half 0 is the low 16 bits and half 1 the high 16 bits, each read back as a signed number:
// Packed(-3, 7) gives back -3 and 7.
std::int32_t HalfOf(std::uint32_t packed, int half) {
    return static_cast<std::int16_t>(half == 0 ? packed & 0xFFFFu : packed >> 16);
}

// Puts `low` in bits 0-15 and `high` in bits 16-31, each cut to 16 bits, the order in which a
// 16-bit multiply-add pairs them with a lane's two levels.
std::uint32_t Packed(std::int32_t low, std::int32_t high) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
           static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
}

// What the kernels read: the rows, how many a block has and how many of them hold levels.
struct Layout {
    const Row* Rows;
    int RowsPerBlock;
    // Rows 0 .. Pairs-1 of a block hold the level pairs; fit, look and kind sit at Pairs, Pairs+1
    // and Pairs+2, and home at Pairs+3.
    int Pairs;
    bool Homes; // a home row follows the kind row
};

// Whether a candidate in the scores takes no part: retired (or a pad), of a kind the
// place does not take, or bound to another team than the place's.
bool Out(const Row* block, const Layout& layout, const ScanTurn& turn, int lane) {
    // Retire and the zeroed pad lanes leave kind 0, so a zero kind fails every mask; otherwise the
    // lane counts only if it shares a bit with the place's Eligible mask.
    if ((Read16(block[layout.Pairs + 2], lane) & turn.Eligible) == 0)
        return true;
    if (!layout.Homes)
        return false;
    // A home of -1 means the candidate is bound to no team and may go anywhere.
    const std::int32_t home = Read16(block[layout.Pairs + 3], lane);
    return home >= 0 && home != turn.Team;
}

// The best of eight lanes, each the earliest best of its own positions.
ScanBest Reduce(const std::int32_t (&score)[Lanes], const std::int32_t (&position)[Lanes]) {
    // Scans the lanes in order, so the ordering ScanBest::Before gives decides between lanes that
    // tie.
    ScanBest best;
    for (int l = 0; l < Lanes; ++l) {
        const ScanBest lane{score[l], position[l]};
        if (ScanBest::Before(lane, best))
            best = lane;
    }
    return best;
}

// --- Portable: one candidate at a time, as the definition reads -------------------------

std::int32_t PortableScore(const Row* block, const Layout& layout, const ScanTurn& turn, int lane) {
    // Multiplies the lane's first level byte by the low half of the turn's sum and its second byte
    // by the high half, adding these over every pair, just as the 16-bit multiply-add does in the
    // vector kernels.
    std::int32_t low = 0;
    std::int32_t high = 0;
    for (int j = 0; j < turn.Pairs; ++j) {
        const std::int32_t compat = static_cast<std::int8_t>(block[j].Bytes[2 * lane]);
        const std::int32_t own = static_cast<std::int8_t>(block[j].Bytes[2 * lane + 1]);
        low += compat * HalfOf(turn.Low[j], 0) + own * HalfOf(turn.Low[j], 1);
        if (turn.Wide)
            high += compat * HalfOf(turn.High[j], 0) + own * HalfOf(turn.High[j], 1);
    }
    // When the sums were split, the high-byte total counts 256 times, which rebuilds the full
    // cross product.
    const std::int32_t pair = turn.Wide ? high * 256 + low : low;
    // A LookShift of 32 or more drops look entirely, as the vector kernels' shift by that count
    // does; with fit 10, look 3, LookShift 4, pair 5 and PairShift 2 the score is 10 + 48 + 20 =
    // 78.
    const std::int32_t lookWeight = turn.LookShift >= 32 ? 0 : 1 << turn.LookShift;
    return Read16(block[layout.Pairs], lane) + Read16(block[layout.Pairs + 1], lane) * lookWeight +
           pair * (1 << turn.PairShift);
}

// Returns the position (block times eight plus lane) of the best eligible candidate in blocks
// [first, end), not the candidate's number; the columns' order maps it back.
ScanBest PortableBest(const Layout& layout, const ScanTurn& turn, int first, int end) {
    ScanBest best;
    for (int b = first; b < end; ++b) {
        const Row* block = layout.Rows + static_cast<std::size_t>(b) * layout.RowsPerBlock;
        for (int l = 0; l < Lanes; ++l) {
            // Leaves out only a wrong kind or a retired or pad lane; Best does not look at the
            // home row, while Scores does.
            if ((Read16(block[layout.Pairs + 2], l) & turn.Eligible) == 0)
                continue;
            const ScanBest here{PortableScore(block, layout, turn, l), b * Lanes + l};
            // The first eligible lane is taken, and after that only a strictly higher score
            // replaces it, so a tie goes to the earliest position.
            if (best.Position < 0 || here.Score > best.Score)
                best = here;
        }
    }
    return best;
}

// Writes eight scores per block from `out` onward, INT_MIN for every lane that Out leaves out, so
// `out` must hold (end - first) times eight values.
void PortableScores(const Layout& layout, const ScanTurn& turn, int first, int end,
                    std::int32_t* out) {
    for (int b = first; b < end; ++b) {
        const Row* block = layout.Rows + static_cast<std::size_t>(b) * layout.RowsPerBlock;
        for (int l = 0; l < Lanes; ++l)
            *out++ = Out(block, layout, turn, l) ? INT_MIN : PortableScore(block, layout, turn, l);
    }
}

#ifdef QC_SCAN_X86

// --- SSE2: four candidates a vector, a block as two halves ------------------------------

// The eight 8-bit pairs of a row as 16-bit numbers: candidates 0-3 or 4-7.
__m128i Widen8Low(__m128i x) {
    // Unpacking a register with itself puts each byte in the high half of a 16-bit lane, and the
    // arithmetic shift right by 8 sign-extends it: bytes 0-7 belong to candidates 0-3.
    return _mm_srai_epi16(_mm_unpacklo_epi8(x, x), 8);
}
__m128i Widen8High(__m128i x) {
    return _mm_srai_epi16(_mm_unpackhi_epi8(x, x), 8);
}
__m128i Widen16Low(__m128i x) {
    // The same trick at 16 bits: the four 16-bit numbers of candidates 0-3 become four 32-bit
    // lanes.
    return _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
}
__m128i Widen16High(__m128i x) {
    return _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
}
// Chooses per bit, so the mask lanes must be all ones or all zeros, as compare results are.
__m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

struct Sse2Turn {
    // Broadcasts the turn once per scan so the block loop does no setup; each packed sum fills all
    // four 32-bit lanes.
    explicit Sse2Turn(const ScanTurn& turn)
        : team(_mm_set1_epi16(static_cast<short>(turn.Team))),
          pairShift(_mm_cvtsi32_si128(turn.PairShift)),
          lookShift(_mm_cvtsi32_si128(turn.LookShift)),
          // The kinds are 16-bit numbers, compared before they are widened.
          eligible(_mm_set1_epi16(static_cast<short>(turn.Eligible & 0xFFFFu))) {
        // Pairs must not pass 20, the size of these arrays.
        for (int j = 0; j < turn.Pairs; ++j) {
            low[j] = _mm_set1_epi32(static_cast<int>(turn.Low[j]));
            high[j] = _mm_set1_epi32(static_cast<int>(turn.High[j]));
        }
    }
    __m128i low[20];
    __m128i high[20];
    __m128i team;
    __m128i pairShift;
    __m128i lookShift;
    __m128i eligible;
    __m128i lowest = _mm_set1_epi32(INT_MIN);
};

// The lanes (as 16-bit masks) that take no part: see Out.
__m128i Sse2Out(const Row* block, const Layout& layout, const Sse2Turn& t) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i kind = _mm_and_si128(
        _mm_load_si128(reinterpret_cast<const __m128i*>(block[layout.Pairs + 2].Bytes)),
        t.eligible);
    // Lanes whose kind shares no bit with the mask become all-ones, which marks them as out.
    __m128i out = _mm_cmpeq_epi16(kind, zero);
    if (layout.Homes) {
        const __m128i home =
            _mm_load_si128(reinterpret_cast<const __m128i*>(block[layout.Pairs + 3].Bytes));
        // A lane may stay only if its home is -1 or the place's team; every other lane is added to
        // the mask of lanes that are out.
        const __m128i free =
            _mm_or_si128(_mm_cmpeq_epi16(home, _mm_set1_epi16(-1)), _mm_cmpeq_epi16(home, t.team));
        out = _mm_or_si128(out, _mm_andnot_si128(free, _mm_set1_epi16(-1)));
    }
    return out;
}

// The scores of a block's eight candidates, as lanes 0-3 and 4-7.
template <bool Wide>
void Sse2Scores(const Row* block, const Layout& layout, int pairs, const Sse2Turn& t,
                __m128i& first, __m128i& second) {
    // Aligned loads: each row's bytes must sit on a 16-byte boundary. low0/high0 collect
    // candidates 0-3 and low1/high1 candidates 4-7.
    __m128i low0 = _mm_setzero_si128();
    __m128i low1 = _mm_setzero_si128();
    __m128i high0 = _mm_setzero_si128();
    __m128i high1 = _mm_setzero_si128();
    for (int j = 0; j < pairs; ++j) {
        const __m128i row = _mm_load_si128(reinterpret_cast<const __m128i*>(block[j].Bytes));
        const __m128i a = Widen8Low(row);
        const __m128i b = Widen8High(row);
        // madd multiplies the compat and own levels by the two packed halves and adds each
        // candidate's pair of products into one 32-bit lane.
        low0 = _mm_add_epi32(low0, _mm_madd_epi16(a, t.low[j]));
        low1 = _mm_add_epi32(low1, _mm_madd_epi16(b, t.low[j]));
        if constexpr (Wide) {
            high0 = _mm_add_epi32(high0, _mm_madd_epi16(a, t.high[j]));
            high1 = _mm_add_epi32(high1, _mm_madd_epi16(b, t.high[j]));
        }
    }
    if constexpr (Wide) {
        // Shifting the high total left by 8 is the times-256 of the portable kernel.
        low0 = _mm_add_epi32(_mm_slli_epi32(high0, 8), low0);
        low1 = _mm_add_epi32(_mm_slli_epi32(high1, 8), low1);
    }
    const __m128i fit = _mm_load_si128(reinterpret_cast<const __m128i*>(block[layout.Pairs].Bytes));
    const __m128i look =
        _mm_load_si128(reinterpret_cast<const __m128i*>(block[layout.Pairs + 1].Bytes));
    // Score = fit + (look << LookShift) + (pair << PairShift), the shift counts read from the low
    // bits of the broadcast registers.
    first =
        _mm_add_epi32(_mm_add_epi32(Widen16Low(fit), _mm_sll_epi32(Widen16Low(look), t.lookShift)),
                      _mm_sll_epi32(low0, t.pairShift));
    second = _mm_add_epi32(
        _mm_add_epi32(Widen16High(fit), _mm_sll_epi32(Widen16High(look), t.lookShift)),
        _mm_sll_epi32(low1, t.pairShift));
}

template <bool Wide>
ScanBest Sse2BestOf(const Layout& layout, const ScanTurn& turn, int first, int end) {
    const Sse2Turn t(turn);
    const __m128i lowest = _mm_set1_epi32(INT_MIN);
    const __m128i zero = _mm_setzero_si128();
    const __m128i step = _mm_set1_epi32(Lanes);
    __m128i best0 = lowest;
    __m128i best1 = lowest;
    __m128i at0 = _mm_set1_epi32(-1);
    __m128i at1 = at0;
    // Lane k of position0 starts at first*8 + k, and position1 at first*8 + 4 + k; both advance by
    // eight per block.
    __m128i position0 = _mm_add_epi32(_mm_set1_epi32(first * Lanes), _mm_setr_epi32(0, 1, 2, 3));
    __m128i position1 = _mm_add_epi32(position0, _mm_set1_epi32(4));
    for (int b = first; b < end; ++b) {
        const Row* block = layout.Rows + static_cast<std::size_t>(b) * layout.RowsPerBlock;
        __m128i score0;
        __m128i score1;
        Sse2Scores<Wide>(block, layout, turn.Pairs, t, score0, score1);
        const __m128i kind = _mm_and_si128(
            _mm_load_si128(reinterpret_cast<const __m128i*>(block[layout.Pairs + 2].Bytes)),
            t.eligible);
        // Ineligible lanes score INT_MIN, which never beats the INT_MIN the bests start from, so a
        // lane that never sees an eligible candidate keeps position -1.
        score0 = Select(_mm_cmpeq_epi32(Widen16Low(kind), zero), lowest, score0);
        score1 = Select(_mm_cmpeq_epi32(Widen16High(kind), zero), lowest, score1);
        // A strict compare keeps the earlier position of a lane on a tie, matching the portable
        // kernel.
        const __m128i higher0 = _mm_cmpgt_epi32(score0, best0);
        const __m128i higher1 = _mm_cmpgt_epi32(score1, best1);
        best0 = Select(higher0, score0, best0);
        best1 = Select(higher1, score1, best1);
        at0 = Select(higher0, position0, at0);
        at1 = Select(higher1, position1, at1);
        position0 = _mm_add_epi32(position0, step);
        position1 = _mm_add_epi32(position1, step);
    }
    // Each of the eight lanes holds the best of its own column of blocks; Reduce picks among them.
    std::int32_t score[Lanes];
    std::int32_t position[Lanes];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(score), best0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(score + 4), best1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(position), at0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(position + 4), at1);
    return Reduce(score, position);
}

ScanBest Sse2Best(const Layout& layout, const ScanTurn& turn, int first, int end) {
    return turn.Wide ? Sse2BestOf<true>(layout, turn, first, end)
                     : Sse2BestOf<false>(layout, turn, first, end);
}

template <bool Wide>
void Sse2ScoresOf(const Layout& layout, const ScanTurn& turn, int first, int end,
                  std::int32_t* out) {
    const Sse2Turn t(turn);
    // `out` moves eight values per block, so the first four hold candidates 0-3 and the next four
    // candidates 4-7.
    for (int b = first; b < end; ++b, out += Lanes) {
        const Row* block = layout.Rows + static_cast<std::size_t>(b) * layout.RowsPerBlock;
        __m128i score0;
        __m128i score1;
        Sse2Scores<Wide>(block, layout, turn.Pairs, t, score0, score1);
        // The 16-bit out mask is widened to 32 bits by sign extension, so each lane's mask stays
        // all ones or all zeros.
        const __m128i out16 = Sse2Out(block, layout, t);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         Select(Widen16Low(out16), t.lowest, score0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                         Select(Widen16High(out16), t.lowest, score1));
    }
}

void Sse2AllScores(const Layout& layout, const ScanTurn& turn, int first, int end,
                   std::int32_t* out) {
    turn.Wide ? Sse2ScoresOf<true>(layout, turn, first, end, out)
              : Sse2ScoresOf<false>(layout, turn, first, end, out);
}

// --- AVX2: a block a vector -------------------------------------------------------------

#define QC_AVX2 __attribute__((target("avx2")))

// The AVX2 methods carry the avx2 target attribute, so they build without global AVX2 flags; they
// run only when KernelAvailable confirms the CPU supports AVX2.
struct Avx2Turn {
    QC_AVX2 explicit Avx2Turn(const ScanTurn& turn)
        : team(_mm256_set1_epi32(turn.Team)), pairShift(_mm_cvtsi32_si128(turn.PairShift)),
          lookShift(_mm_cvtsi32_si128(turn.LookShift)),
          eligible(_mm256_set1_epi32(static_cast<int>(turn.Eligible))) {
        for (int j = 0; j < turn.Pairs; ++j) {
            low[j] = _mm256_set1_epi32(static_cast<int>(turn.Low[j]));
            high[j] = _mm256_set1_epi32(static_cast<int>(turn.High[j]));
        }
    }
    __m256i low[20];
    __m256i high[20];
    __m256i team;
    __m128i pairShift;
    __m128i lookShift;
    __m256i eligible;
};

// The lanes that take no part: see Out.
QC_AVX2 inline __m256i Avx2Out(const Row* block, const Layout& layout, const Avx2Turn& t) {
    const __m256i kind =
        _mm256_and_si256(_mm256_cvtepi16_epi32(_mm_load_si128(
                             reinterpret_cast<const __m128i*>(block[layout.Pairs + 2].Bytes))),
                         t.eligible);
    // All eight lanes are tested at once, after the kinds are sign-extended to 32 bits and masked
    // with the full 32-bit Eligible.
    __m256i out = _mm256_cmpeq_epi32(kind, _mm256_setzero_si256());
    if (layout.Homes) {
        const __m256i home = _mm256_cvtepi16_epi32(
            _mm_load_si128(reinterpret_cast<const __m128i*>(block[layout.Pairs + 3].Bytes)));
        const __m256i free = _mm256_or_si256(_mm256_cmpeq_epi32(home, _mm256_set1_epi32(-1)),
                                             _mm256_cmpeq_epi32(home, t.team));
        out = _mm256_or_si256(out, _mm256_andnot_si256(free, _mm256_set1_epi32(-1)));
    }
    return out;
}

template <bool Wide>
QC_AVX2 inline __m256i Avx2Scores(const Row* block, const Layout& layout, int pairs,
                                  const Avx2Turn& t) {
    // Two sums, so that the additions of one block do not wait on each other.
    __m256i low0 = _mm256_setzero_si256();
    __m256i low1 = _mm256_setzero_si256();
    __m256i high0 = _mm256_setzero_si256();
    __m256i high1 = _mm256_setzero_si256();
    int j = 0;
    // cvtepi8_epi16 widens a whole 16-byte row, so one row covers all eight candidates; rows are
    // taken two at a time into the separate sums.
    for (; j + 1 < pairs; j += 2) {
        const __m256i a =
            _mm256_cvtepi8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block[j].Bytes)));
        const __m256i b = _mm256_cvtepi8_epi16(
            _mm_load_si128(reinterpret_cast<const __m128i*>(block[j + 1].Bytes)));
        low0 = _mm256_add_epi32(low0, _mm256_madd_epi16(a, t.low[j]));
        low1 = _mm256_add_epi32(low1, _mm256_madd_epi16(b, t.low[j + 1]));
        if constexpr (Wide) {
            high0 = _mm256_add_epi32(high0, _mm256_madd_epi16(a, t.high[j]));
            high1 = _mm256_add_epi32(high1, _mm256_madd_epi16(b, t.high[j + 1]));
        }
    }
    // With an odd number of pairs, the last row goes into the first sum alone.
    if (j < pairs) {
        const __m256i a =
            _mm256_cvtepi8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(block[j].Bytes)));
        low0 = _mm256_add_epi32(low0, _mm256_madd_epi16(a, t.low[j]));
        if constexpr (Wide)
            high0 = _mm256_add_epi32(high0, _mm256_madd_epi16(a, t.high[j]));
    }
    __m256i pair = _mm256_add_epi32(low0, low1);
    if constexpr (Wide)
        pair = _mm256_add_epi32(_mm256_slli_epi32(_mm256_add_epi32(high0, high1), 8), pair);
    const __m256i fit = _mm256_cvtepi16_epi32(
        _mm_load_si128(reinterpret_cast<const __m128i*>(block[layout.Pairs].Bytes)));
    const __m256i look = _mm256_cvtepi16_epi32(
        _mm_load_si128(reinterpret_cast<const __m128i*>(block[layout.Pairs + 1].Bytes)));
    return _mm256_add_epi32(_mm256_add_epi32(fit, _mm256_sll_epi32(look, t.lookShift)),
                            _mm256_sll_epi32(pair, t.pairShift));
}

template <bool Wide>
QC_AVX2 ScanBest Avx2BestOf(const Layout& layout, const ScanTurn& turn, int first, int end) {
    const Avx2Turn t(turn);
    const __m256i lowest = _mm256_set1_epi32(INT_MIN);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i step = _mm256_set1_epi32(Lanes);
    __m256i best = lowest;
    __m256i at = _mm256_set1_epi32(-1);
    __m256i position = _mm256_add_epi32(_mm256_set1_epi32(first * Lanes),
                                        _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    for (int b = first; b < end; ++b) {
        const Row* block = layout.Rows + static_cast<std::size_t>(b) * layout.RowsPerBlock;
        __m256i score = Avx2Scores<Wide>(block, layout, turn.Pairs, t);
        const __m256i kind =
            _mm256_and_si256(_mm256_cvtepi16_epi32(_mm_load_si128(
                                 reinterpret_cast<const __m128i*>(block[layout.Pairs + 2].Bytes))),
                             t.eligible);
        // blendv chooses per byte by each byte's top bit, which an all-ones or all-zeros 32-bit
        // mask sets alike across its four bytes.
        score = _mm256_blendv_epi8(score, lowest, _mm256_cmpeq_epi32(kind, zero));
        const __m256i higher = _mm256_cmpgt_epi32(score, best);
        best = _mm256_blendv_epi8(best, score, higher);
        at = _mm256_blendv_epi8(at, position, higher);
        position = _mm256_add_epi32(position, step);
    }
    std::int32_t score[Lanes];
    std::int32_t position_[Lanes];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(score), best);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(position_), at);
    return Reduce(score, position_);
}

QC_AVX2 ScanBest Avx2Best(const Layout& layout, const ScanTurn& turn, int first, int end) {
    return turn.Wide ? Avx2BestOf<true>(layout, turn, first, end)
                     : Avx2BestOf<false>(layout, turn, first, end);
}

template <bool Wide>
QC_AVX2 void Avx2ScoresOf(const Layout& layout, const ScanTurn& turn, int first, int end,
                          std::int32_t* out) {
    const Avx2Turn t(turn);
    for (int b = first; b < end; ++b, out += Lanes) {
        const Row* block = layout.Rows + static_cast<std::size_t>(b) * layout.RowsPerBlock;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_blendv_epi8(Avx2Scores<Wide>(block, layout, turn.Pairs, t),
                                               _mm256_set1_epi32(INT_MIN),
                                               Avx2Out(block, layout, t)));
    }
}

QC_AVX2 void Avx2AllScores(const Layout& layout, const ScanTurn& turn, int first, int end,
                           std::int32_t* out) {
    turn.Wide ? Avx2ScoresOf<true>(layout, turn, first, end, out)
              : Avx2ScoresOf<false>(layout, turn, first, end, out);
}

#endif // QC_SCAN_X86

} // namespace

// Automatic and Portable can always run. On x86, SSE2 is taken as given and AVX2 is asked of the
// CPU at run time; elsewhere neither vector kernel can run.
bool KernelAvailable(ScanKernel kernel) {
    switch (kernel) {
    case ScanKernel::Automatic:
    case ScanKernel::Portable:
        return true;
#ifdef QC_SCAN_X86
    case ScanKernel::Sse2:
        return true;
    case ScanKernel::Avx2:
        return __builtin_cpu_supports("avx2");
#else
    case ScanKernel::Sse2:
    case ScanKernel::Avx2:
        return false;
#endif
    }
    return false;
}

// Automatic takes the widest kernel the CPU can run; an explicit choice is returned as given, even
// when it cannot run.
ScanKernel ResolvedKernel(ScanKernel kernel) {
    if (kernel != ScanKernel::Automatic)
        return kernel;
    if (KernelAvailable(ScanKernel::Avx2))
        return ScanKernel::Avx2;
    if (KernelAvailable(ScanKernel::Sse2))
        return ScanKernel::Sse2;
    return ScanKernel::Portable;
}

// Pairs becomes the number of attributes, and Low and High must have room for that many.
void ScanTurn::SetSums(std::span<const std::int32_t> ownSums,
                       std::span<const std::int32_t> compatSums, std::span<const int> attributes) {
    Pairs = static_cast<int>(attributes.size());
    Wide = false;
    // One sum outside the 16-bit range makes the whole turn Wide, so every pair is split the same
    // way and the kernels keep one layout.
    for (const int a : attributes)
        Wide = Wide || ownSums[a] > INT16_MAX || ownSums[a] < INT16_MIN ||
               compatSums[a] > INT16_MAX || compatSums[a] < INT16_MIN;
    for (std::size_t j = 0; j < attributes.size(); ++j) {
        const std::int32_t own = ownSums[attributes[j]];
        const std::int32_t compat = compatSums[attributes[j]];
        // With ownSums 40000, the pair splits into 40000 & 255 = 64 in Low and 40000 >> 8 = 156 in
        // High, and 156 * 256 + 64 gives 40000 again.
        if (!Wide) {
            Low[j] = Packed(own, compat);
            High[j] = 0;
        } else {
            // S = 256 x (S >> 8) + (S & 255) for negative S too.
            Low[j] = Packed(own & 255, compat & 255);
            High[j] = Packed(own >> 8, compat >> 8);
        }
    }
}

// A choice the CPU cannot run, such as Avx2 without AVX2 support, falls back to the automatic
// choice.
ScoreColumns::ScoreColumns(ScanKernel kernel) : kernel_(ResolvedKernel(kernel)) {
    if (!KernelAvailable(kernel_))
        kernel_ = ResolvedKernel(ScanKernel::Automatic);
}

// Each position i in `order` goes into block i / 8, lane i % 8; the lanes left over in the last
// block stay as pads, with order -1 and kind 0.
void ScoreColumns::Lay(const CandidateTerms& terms, std::span<const int> order) {
    pairs_ = terms.Pairs;
    homes_ = !terms.Home.empty();
    // Three rows follow the pairs (fit, look, kind), and a fourth, home, only when the terms carry
    // homes.
    rowsPerBlock_ = pairs_ + (homes_ ? 4 : 3);
    positions_ = static_cast<int>(order.size());
    const std::size_t blocks = static_cast<std::size_t>(Blocks());
    // The rows start zeroed, so every pad lane has kind 0 and no kernel ever counts it.
    rows_.assign(blocks * static_cast<std::size_t>(rowsPerBlock_), Row{});
    order_.assign(blocks * Lanes, -1);
    positionOf_.assign(terms.Kind.size(), -1);
    const std::size_t width = 2 * static_cast<std::size_t>(pairs_);
    for (int i = 0; i < positions_; ++i) {
        const int c = order[i];
        const int lane = i % Lanes;
        Row* block = &rows_[static_cast<std::size_t>(i / Lanes) * rowsPerBlock_];
        const std::int8_t* levels = terms.Levels.data() + static_cast<std::size_t>(c) * width;
        for (int j = 0; j < pairs_; ++j) {
            // Copies the candidate's two level bytes for pair j as they are, so their order in
            // Levels decides which of them meets which half of the packed sums.
            std::memcpy(block[j].Bytes + 2 * lane, levels + 2 * j, 2);
        }
        Write16(block[pairs_], lane, terms.Fit[c]);
        Write16(block[pairs_ + 1], lane, terms.Look[c]);
        // Kind 0 is kept for retired and pad lanes; a real candidate with kind 0 could never be
        // chosen.
        assert(terms.Kind[c] != 0);
        Write16(block[pairs_ + 2], lane, static_cast<std::int16_t>(terms.Kind[c]));
        if (homes_)
            Write16(block[pairs_ + 3], lane, terms.Home[c]);
        order_[i] = c;
        positionOf_[c] = i;
    }
}

// Setting the kind to zero takes the position out of every later scan, and both maps then forget
// it, so positionOf_ reads -1 for the candidate.
void ScoreColumns::Retire(int position) {
    Write16(rows_[static_cast<std::size_t>(position / Lanes) * rowsPerBlock_ + pairs_ + 2],
            position % Lanes, 0);
    positionOf_[order_[position]] = -1;
    order_[position] = -1;
}

// Only valid when the columns have a home row; the new home holds from the next scan on.
void ScoreColumns::SetHome(int position, std::int16_t home) {
    assert(homes_);
    Write16(rows_[static_cast<std::size_t>(position / Lanes) * rowsPerBlock_ + pairs_ + 3],
            position % Lanes, home);
}

// Blocks [firstBlock, endBlock) let two threads split the work, each scanning its own share of
// blocks.
ScanBest ScoreColumns::Best(const ScanTurn& turn, int firstBlock, int endBlock) const {
    const Layout layout{rows_.data(), rowsPerBlock_, pairs_, homes_};
    // A turn with Pairs 0 leaves out the pair term, so only fit and look count.
    assert(turn.Pairs == 0 || turn.Pairs == pairs_);
    switch (kernel_) {
#ifdef QC_SCAN_X86
    case ScanKernel::Avx2:
        return Avx2Best(layout, turn, firstBlock, endBlock);
    case ScanKernel::Sse2:
        return Sse2Best(layout, turn, firstBlock, endBlock);
#endif
    default:
        return PortableBest(layout, turn, firstBlock, endBlock);
    }
}

// Unlike Best, this also leaves out candidates whose home is another team, writing INT_MIN for
// them.
void ScoreColumns::Scores(const ScanTurn& turn, int firstBlock, int endBlock,
                          std::int32_t* out) const {
    const Layout layout{rows_.data(), rowsPerBlock_, pairs_, homes_};
    assert(turn.Pairs == 0 || turn.Pairs == pairs_);
    switch (kernel_) {
#ifdef QC_SCAN_X86
    case ScanKernel::Avx2:
        Avx2AllScores(layout, turn, firstBlock, endBlock, out);
        return;
    case ScanKernel::Sse2:
        Sse2AllScores(layout, turn, firstBlock, endBlock, out);
        return;
#endif
    default:
        PortableScores(layout, turn, firstBlock, endBlock, out);
    }
}

} // namespace qc
