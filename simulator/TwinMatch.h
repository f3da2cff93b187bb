#pragma once

#include "pool/Records.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace qc {

// Who of the people in play is someone placed, with twins (equal records) kept two: each
// placed person takes one equal record out of play, the first not yet taken in the pool's
// order, and whoever is left waits unplaced. Records are found by name first, so that a
// pool of thousands is not compared whole pairwise.
class TwinMatch {
public:
    explicit TwinMatch(std::span<const ProfileRecord> pool);

    // The index in the pool of the record `person` takes, now taken; none where every
    // record equal to it is taken already.
    std::optional<std::size_t> Take(const ProfileRecord& person);
    bool Taken(std::size_t k) const { return taken_[k]; }

private:
    std::span<const ProfileRecord> pool_;
    std::unordered_map<std::string, std::vector<std::size_t>> byName_;
    std::vector<bool> taken_;
};

} // namespace qc
