/*
 * Lists the attributes that can be drawn and builds, for each person passed in and each of those
 * attributes, the three 64-bit factors that scoring multiplies, stored flat at p * width + d.
 */
#include "simulator/Scores.h"

namespace qc {

std::vector<std::uint8_t> DefinedAttributes(const AttributeTable& attributes) {
    std::vector<std::uint8_t> defined;
    // Indices are pushed in ascending order, so the position d in this list maps back to its
    // attribute through defined[d].
    for (int a = 0; a < AttributeCount; ++a)
        if (attributes[a].Name.Text() != UndefinedAttributeName)
            defined.push_back(static_cast<std::uint8_t>(a));
    return defined;
}

ScoreTable::ScoreTable(const SimulationInput& input, const std::vector<std::uint8_t>& defined,
                       std::span<const ProfileRecord* const> people)
    : width_(defined.size()) {
    // With no people or no defined attributes, the vectors stay empty.
    const std::size_t cells = people.size() * width_;
    welcomes_.resize(cells);
    own_.resize(cells);
    required_.resize(cells);
    for (std::size_t p = 0; p < people.size(); ++p) {
        const ProfileRecord& person = *people[p];
        const int row = PositionLookup(input.PositionList, person.Position.Text());
        // A position not found, or one beyond the averages table, gives a welcomed level of 0, so
        // that person's requirement scores are all 0 while their interaction factors still count.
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
            welcomes_[p * width_ + d] =
                person.CompatLevels[a] * importance * attribute.InterpersonalRelevance * occurrence;
            own_[p * width_ + d] = own;
            required_[p * width_ + d] =
                importance * welcomed * own * attribute.RelevanceBySelf * occurrence;
        }
    }
}

} // namespace qc
