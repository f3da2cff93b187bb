#include "rules/BoundRules.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace qc {
namespace {

// Union-find over the people in play, with path halving.
class Joins {
public:
    explicit Joins(std::size_t count) : parent_(count) {
        std::iota(parent_.begin(), parent_.end(), 0);
    }
    int Root(int p) {
        while (parent_[p] != p)
            p = parent_[p] = parent_[parent_[p]];
        return p;
    }
    void Join(int a, int b) {
        a = Root(a);
        b = Root(b);
        // The lower index leads, so that a group's root is its first member in the list.
        if (a != b)
            parent_[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<int> parent_;
};

} // namespace

BoundRules::BoundRules(const RuleSet& rules, std::span<const int> records)
    : groupOf_(records.size(), -1) {
    // Record numbers are a pool's, below a few hundred thousand: a table by number finds
    // a person at once, where a map would cost a recommendation of thousands dearly.
    int highest = 0;
    for (const int record : records)
        highest = std::max(highest, record);
    std::vector<int> personOf(static_cast<std::size_t>(highest) + 1, -1);
    for (std::size_t p = 0; p < records.size(); ++p)
        if (records[p] > 0 && personOf[records[p]] < 0)
            personOf[records[p]] = static_cast<int>(p);

    // Each rule cut down to the people in play, each once; `seenIn` marks who a rule
    // already holds, so that a long rule costs one pass.
    std::vector<std::vector<int>> inPlay(rules.size());
    std::vector<int> seenIn(records.size(), -1);
    for (std::size_t r = 0; r < rules.size(); ++r) {
        for (const int record : rules[r].People) {
            if (record < 1 || record > highest || personOf[record] < 0)
                continue;
            const int person = personOf[record];
            if (std::exchange(seenIn[person], static_cast<int>(r)) != static_cast<int>(r))
                inPlay[r].push_back(person);
        }
        if (inPlay[r].size() < 2)
            inPlay[r].clear();
    }

    Joins joins(records.size());
    std::vector<bool> bound(records.size(), false);
    for (std::size_t r = 0; r < rules.size(); ++r)
        for (const int p : inPlay[r]) {
            bound[p] = true;
            if (rules[r].Kind == RuleKind::Together)
                joins.Join(inPlay[r].front(), p);
        }

    // Groups numbered in the order of their first member in the list.
    std::vector<int> groupOfRoot(records.size(), -1);
    for (std::size_t p = 0; p < records.size(); ++p) {
        if (!bound[p])
            continue;
        const int root = joins.Root(static_cast<int>(p));
        if (groupOfRoot[root] < 0) {
            groupOfRoot[root] = static_cast<int>(groups_.size());
            groups_.emplace_back();
        }
        groupOf_[p] = groupOfRoot[root];
        groups_[groupOf_[p]].Members.push_back(static_cast<int>(p));
    }

    // Per group: the last apart rule that took it, and its first person in that rule.
    std::vector<int> setOf(groups_.size(), -1);
    std::vector<int> firstOf(groups_.size(), -1);
    for (std::size_t r = 0; r < rules.size(); ++r) {
        if (inPlay[r].empty())
            continue;
        if (rules[r].Kind == RuleKind::Together) {
            groups_[groupOf_[inPlay[r].front()]].Together.push_back(static_cast<int>(r));
            continue;
        }
        ApartSet set{static_cast<int>(r), {}};
        for (const int p : inPlay[r]) {
            const int g = groupOf_[p];
            if (setOf[g] != static_cast<int>(r)) {
                setOf[g] = static_cast<int>(r);
                firstOf[g] = p;
                set.Groups.push_back(g);
                continue;
            }
            clashes_.push_back({static_cast<int>(r), g, firstOf[g], p});
        }
        if (set.Groups.size() < 2)
            continue;
        const int index = static_cast<int>(apart_.size());
        for (const int g : set.Groups)
            groups_[g].Apart.push_back(index);
        apart_.push_back(std::move(set));
    }
}

} // namespace qc
