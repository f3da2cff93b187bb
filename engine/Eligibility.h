#pragma once

#include "pool/Records.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// The team structure rule for one recommendation run. Each distinct structure position
// gets an id; the run keeps, per team, how many members in the slots before the one being
// filled hold each id, and this rule keeps how many remaining candidates hold each id, so
// that a question costs a pass over at most twelve positions instead of a rescan of the
// team and the candidates.
class StructureRule {
public:
    // Positions are compared trimmed and case-sensitively; a position named twice in the
    // structure is required twice. Only positions of the pool's position list can make
    // the rule pressing.
    StructureRule(const std::vector<std::string>& structure,
                  const std::vector<FixedText<12>>& positionList);

    // The number of distinct structure positions: the length of a team's held counts.
    int Kinds() const { return static_cast<int>(names_.size()); }
    // The id of a position, or -1 when the structure does not name it.
    int IdOf(std::string_view position) const;

    void AddCandidate(int id);
    void RemoveCandidate(int id);

    // `held` has Kinds() counts: the team's members, in the slots before the one being
    // filled, per position id.
    bool Lacks(std::span<const int> held, int id) const;
    // A member holding `id` could leave without the team filling fewer of the structure's
    // places: the structure does not name the position, or the team holds more than needed.
    bool Spare(std::span<const int> held, int id) const {
        return id < 0 || held[id] > required_[id];
    }
    // How many members holding `id` the structure asks for.
    int Required(int id) const { return required_[id]; }
    // The position as the structure names it, trimmed.
    const std::string& Name(int id) const { return names_[id]; }
    // The team lacks a position that some remaining candidate holds.
    bool Pressing(std::span<const int> held) const;
    // Whether a candidate holding `id` may take the slot, given Pressing(held).
    bool Eligible(std::span<const int> held, bool pressing, int id) const {
        return !pressing || Lacks(held, id);
    }

private:
    std::vector<std::string> names_;
    std::vector<int> required_;
    std::vector<bool> listed_; // named by the pool's position list
    std::vector<int> remaining_;
};

} // namespace qc
