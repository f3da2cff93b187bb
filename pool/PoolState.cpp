/*
 * Keeps the open pool's position lists in step with its profile table and guards every action on
 * it. The position list is rebuilt from the profiles. Record numbers are honoured only while the
 * pool file's stamp still matches the one kept from the load. Each export first refuses a target
 * that is one of the pool's own files, and only then writes what its maker returns.
 */
#include "pool/PoolState.h"

#include "pool/AtomicFile.h"
#include "pool/AttributeSet.h"

#include <filesystem>

namespace qc {

// Starts in the shape a load keeps: one record, one empty position entry, and that record's index
// at entry 0 with no holders counted.
PoolState::PoolState()
    : ProfileTable(1), AttributeTable(DefaultAttributeSet()), PositionList(1), PositionIndex(1, 0),
      PositionCount(1, 0) {}

void BuildPositionList(PoolState& pool) {
    pool.PositionList.assign(1, FixedText<12>{});
    pool.PositionCount.assign(1, 0);
    pool.PositionIndex.assign(pool.ProfileTable.size(), 0);
    const int last = static_cast<int>(pool.ProfileTable.size()) - 1;
    // With zero or one record nothing is listed, and every index there is stays at entry 0.
    if (last <= 0)
        return;
    for (int k = 0; k <= last; ++k) {
        const ProfileRecord& profile = pool.ProfileTable[k];
        bool found = false;
        for (std::size_t j = 0; j < pool.PositionList.size(); ++j) {
            // An empty entry (no characters at all) equals no profile's position.
            const auto& entry = pool.PositionList[j];
            if (entry != FixedText<12>{} && entry == profile.Position) {
                pool.PositionIndex[k] = static_cast<int>(j);
                ++pool.PositionCount[j];
                found = true;
                break;
            }
        }
        // A profile whose position is already listed is counted there. One without HasPosition
        // keeps index 0 and is counted nowhere.
        if (found || profile.HasPosition != True16)
            continue;
        // Entry 0 belongs to profile 0: when profile 0 has no position it stays empty and
        // the first position found becomes entry 1.
        if (k != 0) {
            pool.PositionList.emplace_back();
            pool.PositionCount.push_back(0);
        }
        // Example: positions none, GK, DF, GK give the list (empty, GK, DF), counts 0, 2, 1 and
        // indexes 0, 1, 2, 1.
        const int j = static_cast<int>(pool.PositionList.size()) - 1;
        pool.PositionList[j] = profile.Position;
        pool.PositionIndex[k] = j;
        pool.PositionCount[j] = 1;
    }
}

Status CheckPoolUnchanged(const PoolState& pool) {
    auto now = PoolStamping.Take(pool.PoolPath);
    if (!now)
        return now.status();
    // A pool never loaded has no stamp and is refused like a changed one. A failure to take the
    // stamp now is returned as it stands.
    if (!pool.PoolStamp || *now != *pool.PoolStamp)
        return Error{pool.PoolPath, PoolChangedMessage};
    return {};
}

std::string PoolReadAgainMessage(const std::string& path, std::string_view outcome) {
    return ReadAgainMessage("The pool file", path, outcome);
}

Status CheckOutputTarget(const PoolState& pool, const std::string& target) {
    const struct {
        std::string path;
        const char* what;
    } owned[] = {{pool.PoolPath, "the pool file"},
                 {AttributePath(pool.PoolPath), "the pool's attribute file"},
                 {LegacyAttributePath(pool.PoolPath), "the pool's legacy attribute file"},
                 {RulesPath(pool.PoolPath), "the pool's rules file"}};
    // The first owned file the target would write decides. For a pool file P.qcp the message reads
    // "this is the pool file P.qcp, which writing would replace; choose another file".
    for (const auto& file : owned) {
        if (WritesTo(target, file.path))
            return Error{target, std::string("this is ") + file.what + " " +
                                     std::filesystem::path(file.path).filename().string() +
                                     ", which writing would replace; choose another file"};
    }
    return {};
}

Result<std::vector<ProfileRecord>> ListedProfiles(const PoolState& pool,
                                                  std::span<const int> numbers) {
    if (Status unchanged = CheckPoolUnchanged(pool); !unchanged)
        return unchanged.error();
    std::vector<ProfileRecord> profiles;
    profiles.reserve(numbers.size());
    for (int n : numbers) {
        // Numbers count from 1: in a table of 5 records, 1 gives entry 0, and 0 or 6 fails.
        // Nothing is returned for the numbers before a failing one.
        if (n < 1 || static_cast<std::size_t>(n) > pool.ProfileTable.size())
            return Error{pool.PoolPath,
                         "record " + std::to_string(n) + " is no longer in the pool"};
        profiles.push_back(pool.ProfileTable[static_cast<std::size_t>(n) - 1]);
    }
    return profiles;
}

Status Export(const PoolState& pool, const std::string& target, const char* doing,
              const std::function<Result<std::string>()>& make) {
    if (Status allowed = CheckOutputTarget(pool, target); !allowed)
        return Doing(doing, allowed);
    // make is not called for a refused target.
    const Result<std::string> bytes = make();
    if (!bytes)
        return bytes.status();
    return Doing(doing, WriteWholeFile(target, *bytes));
}

} // namespace qc
