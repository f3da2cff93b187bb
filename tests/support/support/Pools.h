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

// A pool whose reserved level entries (20-39 of both arrays, which nothing reads) hold
// what a later version or another program may have put there: a pool all the same.
struct ReservedLevelsPool {
    const char* name;
    std::vector<ProfileRecord> records;
};
// Such pools: every reserved entry -32768, every one 32767, and values mixed over three
// people (one of them 1000 in own level 25 alone, as a pool of another program held it).
std::vector<ReservedLevelsPool> PoolsWithReservedLevels();

} // namespace qc::test
