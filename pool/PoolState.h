#pragma once

#include "pool/FileStamp.h"
#include "pool/PoolEvents.h"
#include "pool/Records.h"
#include "pool/Result.h"
#include "pool/StampedRead.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// The open pool: its path, its profiles and attributes as last read, and the positions
// its profiles hold. One exists from start-up to exit; whoever changes what it was read
// from tells its followers through Events.
struct PoolState {
    PoolState();
    PoolState(const PoolState&) = delete;
    PoolState& operator=(const PoolState&) = delete;

    std::string PoolPath;
    qc::ProfileTable ProfileTable; // one empty record until the first load
    // The pool file as the ProfileTable was read from it; none until the first load.
    std::optional<FileStamp> PoolStamp;
    qc::AttributeTable AttributeTable; // the default set until one is loaded
    std::vector<FixedText<12>> PositionList;
    std::vector<int> PositionIndex; // one per ProfileTable entry
    std::vector<int> PositionCount; // one per PositionList entry
    PoolEvents Events;
};

// The distinct positions of the ProfileTable in order of first appearance, with each
// profile's entry and the holders of each entry.
void BuildPositionList(PoolState& pool);

// Refuses, naming the pool file, when the file is no longer the one the ProfileTable was
// read from (replaced, truncated, written, removed): people listed from it by record
// number would otherwise be other people, or nobody.
Status CheckPoolUnchanged(const PoolState& pool);
inline constexpr const char* PoolChangedMessage =
    "the pool file has changed since it was read; reload the pool and try again";
// What a window tells when it found the pool file changed by someone else as it was about
// to act, read it again and did nothing; `outcome` says what was not done.
std::string PoolReadAgainMessage(const std::string& path, std::string_view outcome);

// Refuses, naming the target, an output file that is the pool file, its attribute file
// (".qca"), its legacy attribute file (".cwa") or its rules file (".rules.csv"): the same file,
// links followed, or for a target not yet there the same path, where writing would create the
// pool's own file. Any other target is allowed.
Status CheckOutputTarget(const PoolState& pool, const std::string& target);

// Every export of the pool's data has one shape: the target is checked as above, then the
// bytes `make` returns replace it whole. `doing` leads the message of either failure; a
// failure of `make` is returned as it says itself.
Status Export(const PoolState& pool, const std::string& target, const char* doing,
              const std::function<Result<std::string>()>& make);

// The profiles of the given record numbers (from 1), in their order, as the pool was
// read, once CheckPoolUnchanged allows; a number the table does not hold fails naming
// the file.
Result<std::vector<ProfileRecord>> ListedProfiles(const PoolState& pool,
                                                  std::span<const int> numbers);

} // namespace qc
