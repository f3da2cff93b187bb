#include "improve/ExactSearch.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace qc::improve {
namespace {

constexpr std::size_t kExactPeople = 16;
constexpr double kExactWays = 20e6;
constexpr double kNone = -std::numeric_limits<double>::infinity(); // no allowed rest
// Where a mover placed in an earlier team is, for the rules: in no team the level's is.
constexpr int kSomeOtherTeam = -2;

double Choose(std::size_t n, std::size_t k) {
    double ways = 1;
    for (std::size_t i = 0; i < k; ++i)
        ways = ways * static_cast<double>(n - i) / static_cast<double>(i + 1);
    return ways;
}

// Calls f with every subset of `count` bits of `set`, until f returns false.
template <class F> void ForEachSubset(std::uint32_t set, std::size_t count, F&& f) {
    std::vector<int> bits;
    for (std::uint32_t b = set; b; b &= b - 1)
        bits.push_back(std::countr_zero(b));
    if (count > bits.size())
        return;
    std::vector<std::size_t> index(count);
    for (std::size_t i = 0; i < count; ++i)
        index[i] = i;
    for (;;) {
        std::uint32_t subset = 0;
        for (const std::size_t i : index)
            subset |= std::uint32_t{1} << bits[i];
        if (!f(subset))
            return;
        std::size_t i = count;
        while (i > 0 && index[i - 1] == bits.size() - count + i - 1)
            --i;
        if (i == 0)
            return;
        ++index[i - 1];
        for (std::size_t j = i; j < count; ++j)
            index[j] = index[j - 1] + 1;
    }
}

} // namespace

ExactSearch::ExactSearch(const TeamModel& model, Budget& budget) : model_(model), budget_(budget) {
    // People kept together in one team stay there: a group moves only whole, and the
    // search weighs the others around it.
    for (const int p : model.Movable())
        if (!model.Persons()[p].grouped)
            movable_.push_back(p);
    TeamMovers();
}

// Each team's movers where they stand now: a swap changes who, never how many.
void ExactSearch::TeamMovers() {
    teamMovable_.assign(model_.Teams().size(), {});
    for (std::size_t t = 0; t < model_.Teams().size(); ++t)
        for (const int p : model_.Teams()[t].movable)
            if (!model_.Persons()[p].grouped)
                teamMovable_[t].push_back(p);
}

bool ExactSearch::Moves(int p) const {
    return model_.Persons()[p].movable && !model_.Persons()[p].grouped;
}

bool ExactSearch::Fits() const {
    const std::vector<int>& movable = movable_;
    if (movable.size() > kExactPeople)
        return false;
    // The placements weighed: for each team in turn, a choice of its movable places among
    // those not yet placed.
    double ways = 0;
    double masks = 1;
    std::size_t left = movable.size();
    for (int t = 0; t < model_.Bench(); ++t) {
        const std::size_t places = teamMovable_[t].size();
        ways += masks * Choose(left, places);
        masks = std::min(masks * Choose(left, places), 65536.0);
        left -= places;
    }
    return ways <= kExactWays;
}

ExactSearch::Outcome ExactSearch::Run(std::vector<TeamModel::Place>& best) {
    Prepare();
    if (!FixedMeetRules())
        return Outcome::NoneMeetRules;
    const std::size_t states = std::size_t{1} << movers_;
    bestRest_.assign(levels_.size() + 1, {});
    choice_.assign(levels_.size(), {});
    // Everyone left waits on the bench, but for those brought in, who stay in the teams.
    bestRest_[levels_.size()].assign(states, 0);
    std::uint32_t staysIn = 0;
    for (std::size_t i = 0; i < movers_; ++i)
        if (model_.Persons()[movable_[i]].staysIn)
            staysIn |= std::uint32_t{1} << i;
    if (staysIn)
        for (std::uint32_t used = 0; used < states; ++used)
            if ((used & staysIn) != staysIn)
                bestRest_[levels_.size()][used] = kNone;
    for (std::size_t level = levels_.size(); level-- > 0;)
        if (!Weigh(level))
            return Outcome::Cut;
    if (bestRest_[0][0] == kNone)
        return Outcome::NoneMeetRules;
    const std::vector<TeamModel::Place> places = Placement();
    if (model_.Better(places, best))
        best = places;
    return Outcome::Proven;
}

// Whether those who never move break no rule between people with one another: else no
// placement meets every rule.
bool ExactSearch::FixedMeetRules() const {
    if (!model_.HasRules())
        return true;
    for (std::size_t p = 0; p < model_.Persons().size(); ++p) {
        const TeamModel::Person& person = model_.Persons()[p];
        if (Moves(static_cast<int>(p)) || !person.bonded || person.team == model_.Bench())
            continue;
        const TeamModel::Arrival self{static_cast<int>(p), person.team};
        const auto where = [&](int q) {
            return moverOf_[q] >= 0 ? model_.Bench() : model_.Persons()[q].team;
        };
        if (!model_.Keeps(person.team, model_.Teams()[person.team].filled, {&self, 1}, where))
            return false;
    }
    return true;
}

// The teams with movable places, in order, and the pair values among the movers.
void ExactSearch::Prepare() {
    TeamMovers();
    const std::vector<int>& movable = movable_;
    movers_ = movable.size();
    moverOf_.assign(model_.Persons().size(), -1);
    for (std::size_t i = 0; i < movers_; ++i)
        moverOf_[movable[i]] = static_cast<int>(i);
    std::vector<int> teams;
    for (int t = 0; t < model_.Bench(); ++t)
        if (!teamMovable_[t].empty())
            teams.push_back(t);
    std::vector<std::vector<int>> fixed(teams.size());
    for (std::size_t p = 0; p < model_.Persons().size(); ++p)
        if (!Moves(static_cast<int>(p))) {
            const auto it = std::ranges::find(teams, model_.Persons()[p].team);
            if (it != teams.end())
                fixed[static_cast<std::size_t>(it - teams.begin())].push_back(static_cast<int>(p));
        }
    std::size_t before = 0;
    levels_.clear();
    for (std::size_t level = 0; level < teams.size(); ++level) {
        levels_.push_back(LevelOf(teams[level], fixed[level], before));
        before += levels_.back().places;
    }
    mutual_.assign(movers_ * movers_, 0);
    for (std::size_t i = 0; i < movers_; ++i)
        for (std::size_t j = 0; j < movers_; ++j)
            mutual_[i * movers_ + j] = i == j ? 0 : Pair(movable[i], movable[j]);
}

// What the fixed members of a team give: their pairs, and each one's pair with a mover.
ExactSearch::Level ExactSearch::LevelOf(int team, const std::vector<int>& fixed,
                                        std::size_t before) const {
    Level level{team, teamMovable_[team].size(), before, 0, 0, {}, {}};
    const std::size_t width = model_.Width();
    for (const int p : fixed) {
        level.fixedRequired += model_.Required(p);
        for (const int q : fixed)
            if (p != q)
                level.fixedPairs +=
                    static_cast<double>(Dot(model_.Welcomes(p), model_.Own(q), width));
    }
    level.withFixed.assign(movers_, 0);
    for (std::size_t i = 0; i < movers_; ++i)
        for (const int p : fixed)
            level.withFixed[i] += Pair(movable_[i], p);
    level.fixedHeld.assign(model_.Kinds(), 0);
    for (const int p : fixed)
        if (model_.Persons()[p].id >= 0)
            ++level.fixedHeld[model_.Persons()[p].id];
    return level;
}

double ExactSearch::Pair(int p, int q) const {
    const std::size_t width = model_.Width();
    return static_cast<double>(Dot(model_.Welcomes(p), model_.Own(q), width) +
                               Dot(model_.Welcomes(q), model_.Own(p), width));
}

// The best of every choice of the level's team among the movers not placed before it, for
// each set of movers placed before it. Returns false when cut short.
bool ExactSearch::Weigh(std::size_t level) {
    const std::size_t states = std::size_t{1} << movers_;
    bestRest_[level].assign(states, kNone);
    choice_[level].assign(states, 0);
    for (std::uint32_t used = 0; used < states; ++used) {
        if (static_cast<std::size_t>(std::popcount(used)) != levels_[level].before)
            continue;
        const std::uint32_t free = static_cast<std::uint32_t>(states - 1) & ~used;
        ForEachSubset(free, levels_[level].places, [&](std::uint32_t subset) {
            if (MustEnd())
                return false;
            WeighSubset(level, used, subset);
            return true;
        });
        if (cut_)
            return false;
    }
    return true;
}

// The level's team taking the movers of `subset`, after those of `used` went before.
void ExactSearch::WeighSubset(std::size_t level, std::uint32_t used, std::uint32_t subset) {
    const double rest = bestRest_[level + 1][used | subset];
    if (rest == kNone)
        return;
    const Level& at = levels_[level];
    held_.assign(at.fixedHeld.begin(), at.fixedHeld.end());
    double pairs = at.fixedPairs;
    double required = static_cast<double>(at.fixedRequired);
    chosen_.clear();
    for (std::uint32_t bits = subset; bits; bits &= bits - 1)
        chosen_.push_back(std::countr_zero(bits));
    for (std::size_t i = 0; i < chosen_.size(); ++i) {
        const int p = movable_[chosen_[i]];
        if (model_.Persons()[p].id >= 0)
            ++held_[model_.Persons()[p].id];
        required += static_cast<double>(model_.Required(p));
        pairs += at.withFixed[chosen_[i]];
        for (std::size_t j = i + 1; j < chosen_.size(); ++j)
            pairs += mutual_[chosen_[i] * movers_ + chosen_[j]];
    }
    if (!Allowed(at, used, subset))
        return;
    const TeamModel::Team& team = model_.Teams()[at.team];
    const double value = team.pairWeight * pairs + team.requiredWeight * required + rest;
    if (value > bestRest_[level][used]) {
        bestRest_[level][used] = value;
        choice_[level][used] = subset;
    }
}

// Whether the level's team may take the movers of `subset`, after those of `used` went to
// the teams before it: the structure, and the rules between people of its whole choice,
// those who join it coming from wherever they are now, those it holds where they are and
// those placed before in some other team.
bool ExactSearch::Allowed(const Level& at, std::uint32_t used, std::uint32_t subset) {
    const int filled = model_.Filled(held_);
    if (!model_.HasRules())
        return model_.Keeps<false>(at.team, filled, {}, 0);
    coming_.clear();
    for (const int i : chosen_) {
        const int p = movable_[i];
        if (model_.Persons()[p].ruled)
            coming_.push_back({p, model_.Bench()});
    }
    const auto where = [&](int q) {
        const int i = moverOf_[q];
        if (i < 0)
            return model_.Persons()[q].team;
        if (subset >> i & 1)
            return at.team;
        return used >> i & 1 ? kSomeOtherTeam : model_.Bench();
    };
    return model_.Keeps(at.team, filled, coming_, where);
}

// The best placement, team by team, each team's movable places in slot order.
std::vector<TeamModel::Place> ExactSearch::Placement() const {
    const std::vector<int>& movable = movable_;
    std::vector<TeamModel::Place> places = model_.Places();
    std::uint32_t used = 0;
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        const int team = levels_[level].team;
        const std::uint32_t subset = choice_[level][used];
        std::vector<int> slots;
        for (const int p : teamMovable_[team])
            slots.push_back(model_.Persons()[p].slot);
        std::ranges::sort(slots);
        std::size_t k = 0;
        for (std::uint32_t bits = subset; bits; bits &= bits - 1)
            places[movable[std::countr_zero(bits)]] = {team, slots[k++]};
        used |= subset;
    }
    for (std::size_t i = 0; i < movers_; ++i)
        if (!(used >> i & 1))
            places[movable[i]] = {model_.Bench(), -1};
    return places;
}

// Cut short by the clock and the stop request alone, looked at every 4096 placements: the
// search either finishes, and proves, or it leaves the teams found before it.
bool ExactSearch::MustEnd() {
    if (++work_ % 4096 == 0 && budget_.TimeIsUp())
        cut_ = true;
    return cut_;
}

} // namespace qc::improve
