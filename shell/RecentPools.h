#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qc {

// How many pools the File menu offers to open again.
inline constexpr std::size_t RecentPoolsKept = 5;

// A pool's path as the list of recent pools keeps it: absolute, with links and dot segments
// resolved as far as the path exists, so that one file reached by two paths is one entry.
std::string RecentPoolKey(const std::string& path);

// The list once `opened` has become the open pool: it comes first, any other spelling of it
// and any repeat leave, and only the first RecentPoolsKept remain.
std::vector<std::string> WithRecentPool(const std::vector<std::string>& list,
                                        const std::string& opened);

// What the menu shows for each entry of the list: the file's name, and where two entries
// share a name, the folder after it ("Big.qcp (/home/ann/Sales)"), so that they can be
// told apart.
std::vector<std::string> RecentPoolLabels(const std::vector<std::string>& list);

// The list without `gone`, under any spelling, for a pool that is no longer there.
std::vector<std::string> WithoutRecentPool(const std::vector<std::string>& list,
                                           const std::string& gone);

} // namespace qc
