/*
 * Keeps the File menu's list of recent pools: entries are compared by RecentPoolKey, so one file
 * reached by two paths matches itself, and RecentPoolLabels turns the list into menu text, adding
 * the folder only where file names clash.
 */
#include "shell/RecentPools.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qc {

namespace fs = std::filesystem;

std::string RecentPoolKey(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code error;
    // Works for a path not there yet: the existing leading part is resolved, the rest only
    // normalised.
    fs::path key = fs::weakly_canonical(path, error);
    // A path that cannot be looked at (a folder without search permission on the way) still
    // deserves an entry, in the spelling it came in.
    if (error)
        key = fs::path(path).lexically_normal();
    return key.string();
}

std::vector<std::string> WithRecentPool(const std::vector<std::string>& list,
                                        const std::string& opened) {
    std::vector<std::string> keys;
    keys.reserve(RecentPoolsKept);
    auto keep = [&keys](const std::string& path) {
        const std::string key = RecentPoolKey(path);
        if (!key.empty() && keys.size() < RecentPoolsKept &&
            std::find(keys.begin(), keys.end(), key) == keys.end())
            keys.push_back(key);
    };
    // Keeping `opened` first makes it replace its older entry: opened B with list A,B,C gives
    // B,A,C; empty keys drop out.
    keep(opened);
    for (const std::string& path : list)
        keep(path);
    return keys;
}

std::vector<std::string> WithoutRecentPool(const std::vector<std::string>& list,
                                           const std::string& gone) {
    const std::string goneKey = RecentPoolKey(gone);
    std::vector<std::string> kept;
    kept.reserve(list.size());
    for (const std::string& path : list)
        if (RecentPoolKey(path) != goneKey)
            kept.push_back(path);
    return kept;
}

std::vector<std::string> RecentPoolLabels(const std::vector<std::string>& list) {
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const std::string& path : list)
        names.push_back(fs::path(path).filename().string());
    std::vector<std::string> labels = names;
    // Every entry sharing a name gets its folder, not only the later one.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::count(names.begin(), names.end(), names[i]) > 1)
            labels[i] += " (" + fs::path(list[i]).parent_path().string() + ")";
    return labels;
}

} // namespace qc
