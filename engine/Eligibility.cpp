/*
 * Builds position ids and required counts from the structure, then answers the per-slot questions
 * from those counts. Entries are trimmed and deduplicated in first-seen order, so an id is the
 * index of its first occurrence. remaining_ starts at zero, and only AddCandidate raises it.
 */
#include "engine/Eligibility.h"

#include <algorithm>

namespace qc {

StructureRule::StructureRule(const std::vector<std::string>& structure,
                             const std::vector<FixedText<12>>& positionList) {
    for (const std::string& entry : structure) {
        const std::string name(TrimSpaces(entry));
        const auto found = std::find(names_.begin(), names_.end(), name);
        if (found != names_.end()) {
            ++required_[found - names_.begin()];
            continue;
        }
        names_.push_back(name);
        required_.push_back(1);
    }
    listed_.assign(names_.size(), false);
    remaining_.assign(names_.size(), 0);
    // Example: the structure Clerk, Clerk, Chief gives Clerk id 0 and Chief id 1, with required
    // counts 2 and 1; a list holding only " Chief" marks just id 1 as listed.
    for (const FixedText<12>& entry : positionList) {
        const int id = IdOf(entry.Text());
        if (id >= 0)
            listed_[id] = true;
    }
}

int StructureRule::IdOf(std::string_view position) const {
    const std::string_view trimmed = TrimSpaces(position);
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == trimmed)
            return static_cast<int>(i);
    return -1;
}

void StructureRule::AddCandidate(int id) {
    if (id >= 0)
        ++remaining_[id];
}

void StructureRule::RemoveCandidate(int id) {
    if (id >= 0)
        --remaining_[id];
}

bool StructureRule::Lacks(std::span<const int> held, int id) const {
    // An id of -1, a position the structure does not name, never lacks.
    return id >= 0 && required_[id] > held[id];
}

bool StructureRule::Pressing(std::span<const int> held) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (listed_[i] && remaining_[i] > 0 && required_[i] > held[i])
            return true;
    return false;
}

} // namespace qc
