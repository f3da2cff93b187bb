#pragma once

// Inside the improvement (Improve.h is its interface).

#include "improve/TeamModel.h"

#include <cstddef>
#include <vector>

namespace qc::improve {

// What the annealing reads to weigh a swap, side by side: per person their welcomes then
// own levels, per team the sums of both. A person's row is in single precision, twice as
// many to an instruction and half the memory: exact up to 2^24, and a larger level is
// rounded once, so the annealing weighs a pool a few parts in ten million from the real
// one. The teams' sums, changed by every swap, are in doubles, where those whole numbers
// are exact, so that no error builds up over millions of swaps. The exact sums are rebuilt
// from the places once the annealing ends, and only teams better in exact integers are kept.
//
// With M(x, y) = w_x . o_y + w_y . o_x, a team's P changes by C(y) - M(x, y) - C(x) +
// 2 s_x when y takes x's place, C(p) = w_p . SO + o_p . SW being p's ties to the team as
// it stands. So the gain of swapping x of team a for y of team b splits into a term of
// x, one of y and one of the pair:
//     Lean(x) + 2 k_a s_x - (r_a - r_b) R_x
//   - Lean(y) + 2 k_b s_y + (r_a - r_b) R_y
//   - (k_a + k_b) M(x, y),
// with Lean(p) = w_p . (k_b SO_b - k_a SO_a) + o_p . (k_b SW_b - k_a SW_a). Every swap
// between n people of a and m of b then costs n + m leans and n m values of M, instead
// of n m weighings of both teams' sums.
struct Heat {
    static constexpr std::size_t kLanes = 4;
    // The longest row: welcomes and own levels of every attribute, each in whole lanes.
    static constexpr std::size_t kRow = 2 * ((AttributeCount + kLanes - 1) / kLanes * kLanes);

    // The model's people and teams as they stand.
    explicit Heat(const TeamModel& model);

    std::size_t width = 0; // of one half, a multiple of the lanes
    std::vector<float> people;
    std::vector<double> teams;
    std::vector<double> self, required;             // per person
    std::vector<double> pairWeight, requiredWeight; // per team

    // The weighing of a block calls what follows for every pair, so it is here, to be inlined.
    std::size_t Row() const { return 2 * width; }
    const float* Person(int p) const { return &people[static_cast<std::size_t>(p) * Row()]; }
    double* Team(int t) { return &teams[static_cast<std::size_t>(t) * Row()]; }
    const double* Team(int t) const { return &teams[static_cast<std::size_t>(t) * Row()]; }

    // k_b b's sums - k_a a's sums, own levels first to meet a person's welcomes.
    void Shift(int a, int b, const double* ta, const double* tb, float* shift) const {
        const double ka = pairWeight[a];
        const double kb = pairWeight[b];
        for (std::size_t d = 0; d < width; ++d) {
            shift[d] = static_cast<float>(kb * tb[width + d] - ka * ta[width + d]);
            shift[width + d] = static_cast<float>(kb * tb[d] - ka * ta[d]);
        }
    }
    // In lanes, so that the compiler can keep them in vector registers, and in a fixed
    // order, so that every machine rounds alike.
    double Lean(int p, const float* shift) const {
        const float* z = Person(p);
        float lanes[kLanes] = {};
        for (std::size_t d = 0; d < Row(); d += kLanes)
            for (std::size_t l = 0; l < kLanes; ++l)
                lanes[l] += z[d + l] * shift[d + l];
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
    double Between(int x, int y) const {
        const float* px = Person(x);
        const float* py = Person(y);
        float lanes[kLanes] = {};
        for (std::size_t d = 0; d < width; d += kLanes)
            for (std::size_t l = 0; l < kLanes; ++l)
                lanes[l] += px[d + l] * py[width + d + l] + py[d + l] * px[width + d + l];
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
    // The term of p alone, moving from team `from` to `to`, given its lean (negated for
    // y, who moves from b to a).
    double Alone(int from, int to, int p, double lean) const {
        return lean + 2 * pairWeight[from] * self[p] -
               (requiredWeight[from] - requiredWeight[to]) * required[p];
    }
    // x of the team of sums ta trades places with y of tb.
    void Swap(double* ta, double* tb, int x, int y) const {
        const float* lx = Person(x);
        const float* ly = Person(y);
        for (std::size_t d = 0; d < Row(); ++d) {
            const double delta = static_cast<double>(ly[d]) - lx[d];
            ta[d] += delta;
            tb[d] -= delta;
        }
    }
};

} // namespace qc::improve
