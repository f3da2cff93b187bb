#include "improve/Annealing.h"

#include "improve/WalkThread.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qc::improve {
namespace {

constexpr std::uint64_t kEpochWork = 1 << 15; // of each walk

// Teams enough to be dealt in halves. With fewer, two walks over the whole pool, the better
// one kept, do better. Measured over seeds on teams of five: on 20 teams, 0.994 of the best
// sum known against 0.980 in halves; on 60, the two alike; on 200, 0.999 in halves against
// 0.980.
constexpr std::size_t kHalvesTeams = 64;

} // namespace

Annealing::Annealing(TeamModel& model, Budget& budget, SearchState& state, int threads)
    : model_(model), budget_(budget), state_(state), threads_(threads),
      halves_(model.AllOrBench().size() >= kHalvesTeams) {
    for (std::size_t p = 0; p < model.Persons().size(); ++p)
        if (model.Persons()[p].bonded)
            bonded_.push_back(static_cast<int>(p));
    if (model.HasRules())
        bondedTeams_.assign(model.Persons().size(), model.Bench());
}

void Annealing::Run() {
    if (budget_.Spent())
        return;
    Heat heat(model_);
    const std::optional<Temperatures> temperatures = TemperaturesOf(heat);
    if (!temperatures)
        return; // no pair's term varies: what is left is each person's own, weighed
    const auto [hottest, coolest] = *temperatures;
    std::vector<Walk> walks(2);
    SnapshotBonded();
    Prepare(walks, heat);
    const std::uint64_t first = budget_.Done();
    const double span = static_cast<double>(budget_.Work() - first);
    double temperature = hottest;
    const auto runEpoch = [&](Walk& walk) { WalkEpoch(walk, heat, temperature); };
    std::optional<WalkThread> second;
    if (threads_ > 1)
        second.emplace([&] { runEpoch(walks[1]); });
    state_.bestSetAside = true;
    std::vector<int> dealt = model_.AllOrBench();
    do {
        temperature = hottest * std::pow(coolest / hottest,
                                         static_cast<double>(budget_.Done() - first) / span);
        if (halves_) {
            Deal(dealt, walks);
            SnapshotBonded();
        }
        if (second && second->Running()) {
            second->Alongside([&] { runEpoch(walks[0]); });
        } else {
            for (Walk& walk : walks)
                runEpoch(walk);
        }
        budget_.Spend(walks.size() * kEpochWork);
        Gather(walks);
    } while (!budget_.EpochMustEnd());
    second.reset();
    state_.bestSetAside = false;
    model_.Restore(state_.best);
    state_.rise = state_.bestRise;
}

// Taken between epochs, while no walk moves anyone.
void Annealing::SnapshotBonded() {
    for (const int p : bonded_)
        bondedTeams_[p] = model_.Persons()[p].team;
}

// The temperatures follow the spread of what a swap changes between its two people, which
// depends neither on the pool's size nor on how good the descent's teams are. Measured over
// seeds on pools of 40, 100 and 1,000 people in teams of five, the search gains in a narrow
// band, from a fifth of the spread to 2.3 times colder: work spent hotter only undoes the
// descent's teams, and work spent colder finds little that the last descent does not.
std::optional<Annealing::Temperatures> Annealing::TemperaturesOf(const Heat& heat) {
    const double spread = PairSpread(heat);
    if (!(spread > 0))
        return std::nullopt;
    const double hottest = spread / 5;
    return Temperatures{hottest, hottest / 2.3};
}

// The standard deviation of the pair's term, (k_a + k_b) M(x, y), over random allowed
// swaps; 0 when too few are found to tell.
double Annealing::PairSpread(const Heat& heat) {
    std::vector<double> terms;
    for (int k = 0; k < 200; ++k)
        if (const auto swap = RandomSwap()) {
            const auto [x, y] = *swap;
            const int a = model_.Persons()[x].team;
            const int b = model_.Persons()[y].team;
            terms.push_back((heat.pairWeight[a] + heat.pairWeight[b]) * heat.Between(x, y));
        }
    if (terms.size() < 2)
        return 0;
    const double mean = std::reduce(terms.begin(), terms.end()) / static_cast<double>(terms.size());
    double squares = 0;
    for (const double term : terms)
        squares += (term - mean) * (term - mean);
    return std::sqrt(squares / static_cast<double>(terms.size() - 1));
}

// A random allowed swap of two movable people of different teams (the bench among them),
// or none after a few tries.
std::optional<std::pair<int, int>> Annealing::RandomSwap() {
    const std::vector<int>& movable = model_.Movable();
    for (int tries = 0; tries < 8; ++tries) {
        const int x = movable[random_.Below(movable.size())];
        const std::vector<int>& partners = model_.PartnerTeams(x);
        if (partners.empty())
            continue;
        const int teamB = partners[random_.Below(partners.size())];
        const std::vector<int>& candidates = model_.Teams()[teamB].movable;
        if (teamB == model_.Persons()[x].team || candidates.empty())
            continue;
        const int y = candidates[random_.Below(candidates.size())];
        if (model_.Allowed(x, y))
            return std::pair{x, y};
    }
    return std::nullopt;
}

// Everything a walk writes is allocated here, before any thread starts, so that an epoch
// allocates nothing and cannot fail half-way. A walk over the whole pool enters it once,
// and never leaves.
void Annealing::Prepare(std::vector<Walk>& walks, const Heat& heat) {
    const std::size_t teams = model_.AllOrBench().size();
    const std::size_t people = model_.Persons().size();
    for (Walk& walk : walks) {
        walk.random = Random(random_.Next());
        walk.teams.reserve(teams);
        walk.sinceBest.reserve(kEpochWork);
        walk.sums.resize(teams * heat.Row());
        walk.members.resize(people);
        for (std::vector<int>* perTeam : {&walk.start, &walk.count, &walk.filled})
            perTeam->resize(teams);
        walk.held.resize(teams * model_.Kinds());
        walk.at.resize(people);
        walk.slot.resize(people);
        if (model_.HasRules())
            walk.team.resize(people);
    }
    if (!halves_)
        for (Walk& walk : walks) {
            walk.teams = model_.AllOrBench();
            Enter(walk, heat);
        }
}

// The teams dealt at random in halves to the two walks.
void Annealing::Deal(std::vector<int>& dealt, std::vector<Walk>& walks) {
    for (std::size_t k = dealt.size(); k > 1; --k)
        std::swap(dealt[k - 1], dealt[random_.Below(k)]);
    const auto middle = dealt.begin() + static_cast<std::ptrdiff_t>((dealt.size() + 1) / 2);
    walks[0].teams.assign(dealt.begin(), middle);
    walks[1].teams.assign(middle, dealt.end());
}

// After an epoch: in halves the walks' bests together are a placement of the whole pool;
// each walk over the whole pool is one of its own.
void Annealing::Gather(std::vector<Walk>& walks) {
    if (halves_) {
        double reached = state_.rise;
        for (const Walk& walk : walks) {
            reached += walk.best;
            state_.rise += walk.change;
        }
        if (Better(reached)) {
            state_.bestRise = reached;
            for (const Walk& walk : walks)
                WalkBest(walk);
            budget_.BestChanged();
        }
        return;
    }
    for (Walk& walk : walks) {
        if (const double reached = state_.rise + walk.before + walk.best; Better(reached)) {
            state_.bestRise = reached;
            WalkBest(walk);
            budget_.BestChanged();
        }
        walk.before += walk.change;
    }
}

// Above the best by more than the estimates' rounding.
bool Annealing::Better(double reached) const {
    const double best = state_.bestRise;
    return reached > best + std::max(1e-9 * std::abs(best), 1e-12);
}

// Takes random blocks of swaps for kEpochWork swaps weighed; a walk on half the teams
// copies them in first and back out after.
void Annealing::WalkEpoch(Walk& walk, Heat& heat, double temperature) {
    if (halves_)
        Enter(walk, heat);
    walk.change = walk.best = 0;
    walk.sinceBest.clear();
    std::uint64_t done = 0;
    const bool bonds = model_.HasRules();
    while (done < kEpochWork)
        done +=
            bonds ? Block<true>(walk, heat, temperature) : Block<false>(walk, heat, temperature);
    if (halves_)
        Leave(walk, heat);
}

// Copies the walk's teams as they stand into the walk.
void Annealing::Enter(Walk& walk, const Heat& heat) const {
    const std::size_t row = heat.Row();
    const std::size_t kinds = model_.Kinds();
    std::size_t member = 0;
    for (std::size_t i = 0; i < walk.teams.size(); ++i) {
        const TeamModel::Team& team = model_.Teams()[walk.teams[i]];
        std::copy_n(heat.Team(walk.teams[i]), row, &walk.sums[i * row]);
        walk.start[i] = static_cast<int>(member);
        walk.count[i] = static_cast<int>(team.movable.size());
        for (const int p : team.movable) {
            walk.at[p] = static_cast<int>(member);
            walk.slot[p] = model_.Persons()[p].slot;
            walk.members[member++] = p;
        }
        std::ranges::copy(team.held, walk.held.data() + i * kinds);
        walk.filled[i] = team.filled;
    }
    for (const int p : bonded_)
        walk.team[p] = bondedTeams_[p];
}

// Copies the walk's teams back.
void Annealing::Leave(const Walk& walk, Heat& heat) {
    const std::size_t row = heat.Row();
    const std::size_t kinds = model_.Kinds();
    for (std::size_t i = 0; i < walk.teams.size(); ++i) {
        const int t = walk.teams[i];
        std::copy_n(&walk.sums[i * row], row, heat.Team(t));
        const std::span<const int> movable(walk.members.data() + walk.start[i],
                                           static_cast<std::size_t>(walk.count[i]));
        model_.Reseat(t, movable, walk.slot, std::span(walk.held.data() + i * kinds, kinds),
                      walk.filled[i]);
    }
}

// Where the walk's people were at its best, into the best teams seen: where they are, with
// the swaps taken since undone.
void Annealing::WalkBest(const Walk& walk) {
    std::vector<TeamModel::Place>& places = state_.best;
    for (std::size_t i = 0; i < walk.teams.size(); ++i)
        for (int k = walk.start[i]; k < walk.start[i] + walk.count[i]; ++k) {
            const int p = walk.members[k];
            places[p] = {walk.teams[i], walk.slot[p]};
        }
    for (auto it = walk.sinceBest.rbegin(); it != walk.sinceBest.rend(); ++it)
        std::swap(places[it->first], places[it->second]);
}

// Two of the walk's teams at random, and the swaps between at most kBlockSide people of
// each weighed in turn from a random one until one is taken. Returns the work done: the
// allowed swaps weighed, and one for the block.
//
// Under rules between people (Bonds), a swap is weighed against the others' teams as the
// walk sees them: its own people where it moved them, the other walk's where they were as
// the epoch began. That cannot break a rule the other walk's moves make: the two walks
// share no team, so two people kept apart are never put together across them; and of two
// people kept together, one in each walk's teams, either both are in a team, and neither
// may move but to the bench, or one is on the bench, and stays there, since the other is
// in a team the bench's walk does not hold (the bench is dealt to one walk).
template <bool Bonds>
std::uint64_t Annealing::Block(Walk& walk, const Heat& heat, double temperature) {
    const std::size_t teams = walk.teams.size();
    if (teams < 2)
        return kEpochWork; // nothing to swap
    const std::size_t ia = walk.random.Below(teams);
    const std::size_t ib = walk.random.Below(teams);
    const int a = walk.teams[ia];
    const int b = walk.teams[ib];
    const int bench = model_.Bench();
    if (ia == ib || (a != bench && b != bench && model_.Teams()[a].members == 1 &&
                     model_.Teams()[b].members == 1))
        return 1; // two people alone: a swap changes nothing
    const std::size_t n = Pick(walk, ia, walk.x.people);
    const std::size_t m = Pick(walk, ib, walk.y.people);
    const std::size_t kinds = model_.Kinds();
    const std::span<const int> heldA(walk.held.data() + ia * kinds, kinds);
    const std::span<const int> heldB(walk.held.data() + ib * kinds, kinds);
    heat.Shift(a, b, &walk.sums[ia * heat.Row()], &walk.sums[ib * heat.Row()], walk.shift.data());
    walk.x.ready = walk.y.ready = 0;
    const double k = heat.pairWeight[a] + heat.pairWeight[b];
    const std::size_t startX = walk.random.Below(n);
    const std::size_t startY = walk.random.Below(m);
    std::uint64_t done = 1;
    for (std::size_t i0 = 0, i = startX; i0 < n; ++i0, i = i + 1 == n ? 0 : i + 1) {
        const int x = walk.x.people[i];
        if (!walk.x.Ready(i))
            WorkOut(walk, walk.x, i, heat, a, b, heldA, heldB, 1);
        for (std::size_t j0 = 0, j = startY; j0 < m; ++j0, j = j + 1 == m ? 0 : j + 1) {
            const int y = walk.y.people[j];
            if (!walk.y.Ready(j))
                WorkOut(walk, walk.y, j, heat, b, a, heldB, heldA, -1);
            if (walk.x.id[i] != walk.y.id[j] &&
                !(model_.Keeps<false>(a, walk.filled[ia] - walk.x.lost[i] + walk.y.won[j], {}, 0) &&
                  model_.Keeps<false>(b, walk.filled[ib] - walk.y.lost[j] + walk.x.won[i], {}, 0)))
                continue;
            ++done;
            const double gain = walk.x.alone[i] + walk.y.alone[j] - k * heat.Between(x, y);
            // Losses of more than thirty times the temperature, taken less than once in ten
            // trillion times, are not drawn for.
            if (gain <= 0 &&
                (gain < -30 * temperature || walk.random.Unit() >= std::exp(gain / temperature)))
                continue;
            // The rules between people, asked only of a swap about to be taken: most are
            // not. A swap they refuse was weighed all the same.
            if constexpr (Bonds)
                if (!KeepsRules(walk, ia, ib, i, j))
                    continue;
            Take<Bonds>(walk, heat, ia, ib, i, j, gain);
            return done;
        }
    }
    return done;
}

// The one check (TeamModel::Keeps) of the swap of the block's i-th person of team ia with
// its j-th of ib, as the walk sees the teams.
bool Annealing::KeepsRules(const Walk& walk, std::size_t ia, std::size_t ib, std::size_t i,
                           std::size_t j) const {
    const int x = walk.x.people[i];
    const int y = walk.y.people[j];
    if (!model_.Persons()[x].ruled && !model_.Persons()[y].ruled)
        return true;
    const int a = walk.teams[ia];
    const int b = walk.teams[ib];
    // Where both hold one position, each team fills what it did.
    const bool same = walk.x.id[i] == walk.y.id[j];
    const int filledA = same ? walk.filled[ia] : walk.filled[ia] - walk.x.lost[i] + walk.y.won[j];
    const int filledB = same ? walk.filled[ib] : walk.filled[ib] - walk.y.lost[j] + walk.x.won[i];
    const auto where = [&](int q) { return q == x ? b : q == y ? a : walk.team[q]; };
    const TeamModel::Arrival toA{y, b};
    const TeamModel::Arrival toB{x, a};
    return model_.Keeps(a, filledA, {&toA, 1}, where) && model_.Keeps(b, filledB, {&toB, 1}, where);
}

// A person's terms are worked out when the weighing first reaches them: most blocks take a
// swap among their first few, and the terms of the rest would be wasted. With the term
// alone go which swaps keep the structure (see KeepsStructure): what the person's leaving
// does to their team, and their coming to the other. Inline, as the lambda it was: called
// out of line from the weighing, the annealing took 7% longer on 1,000 people.
inline void Annealing::WorkOut(Walk& walk, Walk::Side& side, std::size_t i, const Heat& heat,
                               int from, int to, std::span<const int> heldFrom,
                               std::span<const int> heldTo, double sign) const {
    side.ready |= 1u << i;
    const int p = side.people[i];
    side.alone[i] = heat.Alone(from, to, p, sign * heat.Lean(p, walk.shift.data()));
    side.id[i] = model_.Persons()[p].id;
    side.lost[i] = model_.Lost(heldFrom, side.id[i]);
    side.won[i] = model_.Won(heldTo, side.id[i]);
}

// The swap of the block's i-th person of team ia with its j-th of ib, in the walk.
template <bool Bonds>
void Annealing::Take(Walk& walk, const Heat& heat, std::size_t ia, std::size_t ib, std::size_t i,
                     std::size_t j, double gain) const {
    const int x = walk.x.people[i];
    const int y = walk.y.people[j];
    if constexpr (Bonds) {
        walk.team[x] = walk.teams[ib];
        walk.team[y] = walk.teams[ia];
    }
    const std::size_t kinds = model_.Kinds();
    heat.Swap(&walk.sums[ia * heat.Row()], &walk.sums[ib * heat.Row()], x, y);
    walk.members[walk.at[x]] = y;
    walk.members[walk.at[y]] = x;
    std::swap(walk.at[x], walk.at[y]);
    std::swap(walk.slot[x], walk.slot[y]);
    model_.Exchange(std::span(walk.held.data() + ia * kinds, kinds), walk.filled[ia],
                    std::span(walk.held.data() + ib * kinds, kinds), walk.filled[ib], walk.x.id[i],
                    walk.y.id[j]);
    walk.change += gain;
    if (walk.change > walk.best) {
        walk.best = walk.change;
        walk.sinceBest.clear();
    } else {
        walk.sinceBest.emplace_back(x, y);
    }
}

// The movable people of the walk's team i a block weighs: all, or kBlockSide of them in a
// row from a random one.
std::size_t Annealing::Pick(Walk& walk, std::size_t i, std::array<int, Walk::kBlockSide>& chosen) {
    const int* members = walk.members.data() + walk.start[i];
    const auto count = static_cast<std::size_t>(walk.count[i]);
    if (count <= Walk::kBlockSide) {
        std::copy_n(members, count, chosen.begin());
        return count;
    }
    const std::size_t first = walk.random.Below(count);
    for (std::size_t k = 0; k < Walk::kBlockSide; ++k)
        chosen[k] = members[(first + k) % count];
    return Walk::kBlockSide;
}

} // namespace qc::improve
