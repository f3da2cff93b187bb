#include "improve/Mending.h"

#include <algorithm>
#include <limits>

namespace qc::improve {

Mending::Mending(TeamModel& model, Budget& budget) : model_(model), budget_(budget) {}

void Mending::Run() {
    model_.MarkGroups();
    while (!budget_.TimeIsUp() && MendOne()) {
    }
    BringIn();
}

// One swap that moves someone who breaks a rule to where they break none, and breaks no
// other rule (Allowed): every such swap mends at least one broken pair of people and
// breaks none, so the mending ends. Of those, a swap that keeps everyone in the teams is
// taken before one that sends someone out, then the one that raises the sum most.
// Returns false when there is none.
bool Mending::MendOne() {
    int bestX = -1;
    int bestY = -1;
    bool bestKeepsAll = false;
    double bestGain = -std::numeric_limits<double>::infinity();
    const int bench = model_.Bench();
    for (const int x : model_.Movable()) {
        if (!model_.Breaks(x))
            continue;
        const int teamX = model_.Persons()[x].team;
        for (const int teamY : model_.PartnerTeams(x)) {
            if (teamY == teamX)
                continue;
            const std::vector<int>& candidates = model_.Teams()[teamY].movable;
            budget_.Spend(candidates.size());
            for (const int y : candidates) {
                if (!model_.Allowed(x, y))
                    continue;
                const bool keepsAll = teamY != bench;
                const double gain = model_.SwapGain(x, y);
                if (bestX < 0 || keepsAll > bestKeepsAll ||
                    (keepsAll == bestKeepsAll && gain > bestGain)) {
                    bestX = x;
                    bestY = y;
                    bestKeepsAll = keepsAll;
                    bestGain = gain;
                }
            }
        }
    }
    if (bestX < 0)
        return false;
    model_.Swap(bestX, bestY);
    return true;
}

// The people kept out by a rule, each with those on the bench kept together with them
// (their unit): a unit whose group is in a team already joins it, one by one while the
// team has room; any other unit needs a team with room for all of it, and takes the one
// where it raises the sum most. Someone alone whom no empty place may take may have
// another make room (MakeRoom). Where no rule allows it, a unit stays out.
void Mending::BringIn() {
    const int bench = model_.Bench();
    std::vector<bool> seated(model_.Persons().size(), false);
    std::vector<TeamModel::Arrival> coming;
    std::vector<int> held;
    for (std::size_t p = 0; p < model_.Persons().size(); ++p) {
        const TeamModel::Person& person = model_.Persons()[p];
        if (!person.leftOut || person.team != bench || seated[p])
            continue;
        const std::vector<int> unit = UnitOf(static_cast<int>(p), seated);
        for (const int m : unit)
            seated[m] = true;
        // Whether the team may take the first `count` of the unit at once.
        const auto takes = [&](int t, std::size_t count) {
            if (model_.EmptySlots(t).size() < count)
                return false;
            coming.clear();
            held = model_.Teams()[t].held;
            for (std::size_t i = 0; i < count; ++i) {
                coming.push_back({unit[i], bench});
                if (const int id = model_.Persons()[unit[i]].id; id >= 0)
                    ++held[id];
            }
            const auto where = [&](int q) {
                for (std::size_t i = 0; i < count; ++i)
                    if (unit[i] == q)
                        return t;
                return model_.Persons()[q].team;
            };
            return model_.Keeps(t, model_.Filled(held), coming, where);
        };
        const auto seat = [&](int t, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                model_.Seat(unit[i], t, model_.EmptySlots(t).front());
        };
        // A team holding someone the unit is kept together with is its home.
        int home = -1;
        for (const int m : unit)
            for (const int q : model_.TogetherWith(m))
                if (const int t = model_.Persons()[q].team; t != bench && home < 0)
                    home = t;
        if (home >= 0) {
            std::size_t count = 0;
            while (count < unit.size() && takes(home, count + 1))
                ++count;
            seat(home, count);
            continue;
        }
        int best = -1;
        double bestGain = 0;
        for (int t = 0; t < bench; ++t) {
            if (!takes(t, unit.size()))
                continue;
            const double gain = model_.JoinGain(t, unit);
            if (best < 0 || gain > bestGain) {
                best = t;
                bestGain = gain;
            }
        }
        if (best >= 0)
            seat(best, unit.size());
        else if (unit.size() == 1)
            MakeRoom(unit.front());
    }
}

// Someone kept out whom no empty place may take: another person of the recommendation's
// moves to an empty place of their own team's or another's, and the one kept out takes
// theirs, where the rules allow both; of those, where the sum rises most.
void Mending::MakeRoom(int z) {
    const int bench = model_.Bench();
    int bestY = -1;
    int bestTeam = -1;
    double bestGain = 0;
    for (const int y : model_.Movable()) {
        const TeamModel::Person& py = model_.Persons()[y];
        const int u = py.team;
        if (u == bench || py.staysIn)
            continue;
        for (int t = 0; t < bench; ++t) {
            if (t == u || model_.EmptySlots(t).empty())
                continue;
            budget_.Spend(1);
            const auto where = [&](int q) {
                return q == y ? t : q == z ? u : model_.Persons()[q].team;
            };
            const TeamModel::Team& from = model_.Teams()[u];
            const TeamModel::Team& to = model_.Teams()[t];
            const int idY = py.id;
            const int idZ = model_.Persons()[z].id;
            const int filledFrom =
                idY == idZ ? from.filled
                           : from.filled - model_.Lost(from.held, idY) + model_.Won(from.held, idZ);
            const int filledTo = to.filled + model_.Won(to.held, idY);
            const TeamModel::Arrival toFrom{z, bench};
            const TeamModel::Arrival toTo{y, u};
            if (!model_.Keeps(u, filledFrom, {&toFrom, 1}, where) ||
                !model_.Keeps(t, filledTo, {&toTo, 1}, where))
                continue;
            const int one[] = {y};
            const double gain = model_.JoinGain(t, one) + model_.ReplaceGain(u, y, z);
            if (bestY < 0 || gain > bestGain) {
                bestY = y;
                bestTeam = t;
                bestGain = gain;
            }
        }
    }
    if (bestY < 0)
        return;
    const TeamModel::Person& py = model_.Persons()[bestY];
    const int u = py.team;
    const int slot = py.slot;
    model_.Relocate(bestY, bestTeam, model_.EmptySlots(bestTeam).front());
    model_.Seat(z, u, slot);
}

// Person p with everyone kept out by a rule who is kept together with them, directly or
// through others, and still waits, in the model's order.
std::vector<int> Mending::UnitOf(int p, const std::vector<bool>& seated) const {
    std::vector<int> unit{p};
    for (std::size_t i = 0; i < unit.size(); ++i)
        for (const int q : model_.TogetherWith(unit[i])) {
            const TeamModel::Person& person = model_.Persons()[q];
            if (person.leftOut && person.team == model_.Bench() && !seated[q] &&
                std::ranges::find(unit, q) == unit.end())
                unit.push_back(q);
        }
    std::ranges::sort(unit);
    return unit;
}

} // namespace qc::improve
