#pragma once

#include "simulator/Simulation.h"

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

// What scoring needs of the people in play, shared by the run that samples events and by
// the exact expectation that improves the teams: both must score a person the same way.
namespace qc {

// The attributes that can be drawn: those whose name is not UndefinedAttributeName.
std::vector<std::uint8_t> DefinedAttributes(const AttributeTable& attributes);

// Wide enough for a sum of products of two scores, which 64 bits may not hold.
using WideSum = __int128;

// The sum over d < width of a[d] * b[d]: exactly for integer scores, in doubles for doubles.
template <class T> auto Dot(const T* a, const T* b, std::size_t width) {
    using Sum = std::conditional_t<std::is_integral_v<T>, WideSum, T>;
    Sum sum = 0;
    for (std::size_t d = 0; d < width; ++d)
        sum += static_cast<Sum>(a[d]) * b[d];
    return sum;
}

// What scoring needs of every person, worked out once per run and kept per drawable
// attribute (index d into the defined list), so that an event is a lookup and a product.
// 64-bit throughout, so that a score of five factors cannot overflow as 32-bit ones could
// with unusual levels.
class ScoreTable {
public:
    ScoreTable(const SimulationInput& input, const std::vector<std::uint8_t>& defined,
               std::span<const ProfileRecord* const> people);

    std::size_t Width() const { return width_; }
    const std::int64_t* Welcomes(std::size_t p) const { return &welcomes_[p * width_]; }
    const std::int64_t* Own(std::size_t p) const { return &own_[p * width_]; }
    const std::int64_t* Required(std::size_t p) const { return &required_[p * width_]; }
    // The points of one interaction on attribute d that acts on person `on`, with `by` as
    // the partner: the scoring of every interaction, sampled or expected.
    std::int64_t Interaction(std::size_t on, std::size_t by, std::size_t d) const {
        return Welcomes(on)[d] * Own(by)[d];
    }

private:
    std::size_t width_;
    std::vector<std::int64_t> welcomes_, own_, required_;
};

} // namespace qc
