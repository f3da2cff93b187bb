#pragma once

#include "simulator/Simulation.h"

#include <cstdint>
#include <span>
#include <vector>

// What scoring needs of the people in play, shared by the run that samples events and by
// the exact expectation that improves the teams: both must score a person the same way.
namespace qc {

// The attributes that can be drawn: those whose name is not "UNDEFINED".
inline std::vector<std::uint8_t> DefinedAttributes(const AttributeTable& attributes) {
    std::vector<std::uint8_t> defined;
    for (int a = 0; a < AttributeCount; ++a)
        if (attributes[a].Name.Text() != "UNDEFINED")
            defined.push_back(static_cast<std::uint8_t>(a));
    return defined;
}

// What scoring needs of every person, worked out once per run and kept per drawable
// attribute (index d into the defined list), so that an event is a lookup and a product.
// 64-bit throughout, so that a score of five factors cannot overflow as 32-bit ones could
// with unusual levels.
class ScoreTable {
public:
    ScoreTable(const SimulationInput& input, const std::vector<std::uint8_t>& defined,
               std::span<const ProfileRecord* const> people)
        : width_(defined.size()) {
        const std::size_t cells = people.size() * width_;
        welcomes_.resize(cells);
        own_.resize(cells);
        required_.resize(cells);
        for (std::size_t p = 0; p < people.size(); ++p) {
            const ProfileRecord& person = *people[p];
            const int row = PositionLookup(input.PositionList, person.Position.Text());
            const bool hasRow = row >= 0 && static_cast<std::size_t>(row) < input.Averages.size();
            for (std::size_t d = 0; d < width_; ++d) {
                const int a = defined[d];
                const AttributeRecord& attribute = input.Attributes[a];
                const std::int64_t importance = attribute.GeneralImportance;
                const std::int64_t occurrence = attribute.Occurrence;
                const std::int64_t own = person.OwnLevels[a];
                const std::int64_t welcomed = hasRow ? input.Averages[row][a] : 0;
                // The factor of an interaction acting on this person, before the partner's
                // own level.
                welcomes_[p * width_ + d] = person.CompatLevels[a] * importance *
                                            attribute.InterpersonalRelevance * occurrence;
                own_[p * width_ + d] = own;
                required_[p * width_ + d] =
                    importance * welcomed * own * attribute.RelevanceBySelf * occurrence;
            }
        }
    }

    std::size_t Width() const { return width_; }
    const std::int64_t* Welcomes(std::size_t p) const { return &welcomes_[p * width_]; }
    const std::int64_t* Own(std::size_t p) const { return &own_[p * width_]; }
    const std::int64_t* Required(std::size_t p) const { return &required_[p * width_]; }

private:
    std::size_t width_;
    std::vector<std::int64_t> welcomes_, own_, required_;
};

} // namespace qc
