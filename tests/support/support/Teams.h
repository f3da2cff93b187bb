#pragma once

#include "session/Primary.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qc::test {

// A pool file of `included` people with random levels and positions (drawn from `seed`)
// plus `byHand` more, two placed by hand in each of the first teams; the objective `teams`
// teams of `size` with the given structure, and everyone not placed checked, ready for
// Recommend.
void PrepareRecommendation(Primary& p, const std::filesystem::path& pool, int included, int teams,
                           int size, int byHand = 10,
                           const std::vector<std::string>& structure = {"Manager", "Engineer"},
                           unsigned seed = 7);

} // namespace qc::test
