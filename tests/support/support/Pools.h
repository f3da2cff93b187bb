#pragma once

#include "pool/Records.h"

#include <string>
#include <string_view>
#include <vector>

namespace qc::test {

// A profile as the profile editor saves it: all four texts stored (so empty ones hold
// spaces, not the empty record's zeros), levels 0 and the three flags computed.
ProfileRecord Person(std::string_view last, std::string_view first = {},
                     std::string_view position = {});

// Writes the records as a whole pool file, replacing what was there; throws when the file
// cannot be written so that no test goes on against a pool it does not have.
void WritePool(const std::string& path, const std::vector<ProfileRecord>& records);

// A pool of `count` people with varied names and a few positions, written to `path`.
void WriteLargePool(const std::string& path, int count);

} // namespace qc::test
