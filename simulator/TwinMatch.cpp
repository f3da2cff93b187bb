/*
 * Implements TwinMatch by grouping the pool's indices under a name key, then matching each person
 * only against the untaken records that share that key.
 */
#include "simulator/TwinMatch.h"

namespace qc {
namespace {

std::string NameOf(const ProfileRecord& r) {
    return r.LastName.Text() + '\n' + r.FirstName.Text();
}

} // namespace

TwinMatch::TwinMatch(std::span<const ProfileRecord> pool)
    : pool_(pool), taken_(pool.size(), false) {
    for (std::size_t k = 0; k < pool.size(); ++k)
        byName_[NameOf(pool[k])].push_back(k);
}

std::optional<std::size_t> TwinMatch::Take(const ProfileRecord& person) {
    const auto found = byName_.find(NameOf(person));
    if (found == byName_.end())
        return std::nullopt;
    // The same name is not enough: the record must equal the person whole, and the lowest untaken
    // index in pool order is the one taken.
    for (const std::size_t k : found->second)
        if (!taken_[k] && pool_[k] == person) {
            taken_[k] = true;
            return k;
        }
    return std::nullopt;
}

} // namespace qc
