#pragma once

#include "pool/Records.h"

#include <string>
#include <vector>

namespace qc::test {

// A profile as the profile editor would save it.
ProfileRecord Person(const std::string& last, const std::string& first = {},
                     const std::string& position = {});

// Writes the records as a whole pool file, replacing what was there.
void WritePool(const std::string& path, const std::vector<ProfileRecord>& records);

// A pool of `count` people with varied names and a few positions, written to `path`.
void WriteLargePool(const std::string& path, int count);

} // namespace qc::test
