#include "improve/TeamModel.h"

#include "simulator/Expected.h"
#include "simulator/TwinMatch.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>

namespace qc::improve {

TeamModel::TeamModel(SimulationInput& input, const std::vector<std::uint8_t>& defined,
                     const std::vector<std::string>& structure,
                     const std::vector<ProfileRecord>& keptOut)
    : grid_(input.Teams.TeamGrid), rule_(structure, input.PositionList),
      kinds_(static_cast<std::size_t>(rule_.Kinds())) {
    Gather(input, keptOut);
    Score(input, defined);
    for (std::size_t p = 0; p < persons_.size(); ++p)
        if (persons_[p].movable)
            movable_.push_back(static_cast<int>(p));
    BuildTeams();
    ListTeams();
    for (Team& team : teams_)
        team.filledAtStart = Filled(team.held);
}

// The placed people, then whoever is in play and in no place on the bench.
void TeamModel::Gather(SimulationInput& input, const std::vector<ProfileRecord>& keptOut) {
    // The grid covers the shape's places, so the swaps may write through it.
    const TeamPlaces places(input.Teams);
    bench_ = places.Teams();
    for (int t = 0; t < places.Teams(); ++t)
        for (int s = 0; s < places.Slots(); ++s)
            if (places.Occupied(t, s)) {
                records_.push_back(&grid_.At(t, s));
                persons_.push_back(
                    {t, s, rule_.IdOf(grid_.At(t, s).Position.Text()), grid_.Recommended(t, s)});
            }
    // Each placed person takes one equal record out of play first, so that twins stay two.
    // The placed people's records are then those in play too, as the grid is written over
    // at the end.
    TwinMatch inPlay(input.BaselinePool);
    for (const ProfileRecord*& placed : records_) {
        const std::optional<std::size_t> k = inPlay.Take(*placed);
        // Someone placed but not in play keeps a copy of their own.
        placed = k ? &input.BaselinePool[*k] : &owned_.emplace_back(*placed);
    }
    // Those kept out wait nowhere.
    for (const ProfileRecord& out : keptOut)
        (void)inPlay.Take(out);
    for (std::size_t k = 0; k < input.BaselinePool.size(); ++k)
        if (!inPlay.Taken(k)) {
            const ProfileRecord& waiting = input.BaselinePool[k];
            records_.push_back(&waiting);
            persons_.push_back({bench_, -1, rule_.IdOf(waiting.Position.Text()), true});
        }
}

// Everyone's levels as the simulator scores them.
void TeamModel::Score(const SimulationInput& input, const std::vector<std::uint8_t>& defined) {
    const ScoreTable scores(input, defined, records_);
    width_ = scores.Width();
    const std::size_t count = records_.size();
    welcomes_.resize(count * width_);
    own_.resize(count * width_);
    welcomesEstimate_.resize(count * width_);
    ownEstimate_.resize(count * width_);
    required_.resize(count);
    self_.resize(count);
    for (std::size_t p = 0; p < count; ++p) {
        WideSum required = 0;
        for (std::size_t d = 0; d < width_; ++d) {
            welcomes_[p * width_ + d] = scores.Welcomes(p)[d];
            own_[p * width_ + d] = scores.Own(p)[d];
            welcomesEstimate_[p * width_ + d] = static_cast<double>(scores.Welcomes(p)[d]);
            ownEstimate_[p * width_ + d] = static_cast<double>(scores.Own(p)[d]);
            required += scores.Required(p)[d];
        }
        required_[p] = required;
        self_[p] = Dot(Welcomes(p), Own(p), width_);
    }
}

// Which teams a mover may go to: a member alone trades only with a team of several or
// the bench, where the swap changes something.
void TeamModel::ListTeams() {
    for (std::size_t t = 0; t < teams_.size(); ++t) {
        const Team& team = teams_[t];
        if (static_cast<int>(t) != bench_ && !team.movable.empty())
            (team.members > 1 ? several_ : alone_).push_back(static_cast<int>(t));
    }
    all_ = several_;
    all_.insert(all_.end(), alone_.begin(), alone_.end());
    std::ranges::sort(all_);
    severalOrBench_ = several_;
    allOrBench_ = all_;
    if (!teams_[bench_].movable.empty()) {
        severalOrBench_.push_back(bench_);
        allOrBench_.push_back(bench_);
    }
}

// The teams' sums and lists from where everyone is.
void TeamModel::BuildTeams() {
    teams_.assign(static_cast<std::size_t>(bench_) + 1, Team{});
    for (Team& team : teams_) {
        team.welcomes.assign(width_, 0);
        team.own.assign(width_, 0);
        team.welcomesEstimate.assign(width_, 0);
        team.ownEstimate.assign(width_, 0);
        team.held.assign(kinds_, 0);
    }
    for (std::size_t p = 0; p < persons_.size(); ++p) {
        Team& team = teams_[persons_[p].team];
        ++team.members;
        if (persons_[p].movable)
            team.movable.push_back(static_cast<int>(p));
        if (persons_[p].id >= 0)
            ++team.held[persons_[p].id];
        for (std::size_t d = 0; d < width_; ++d) {
            team.welcomes[d] += Welcomes(p)[d];
            team.own[d] += Own(p)[d];
        }
    }
    for (std::size_t t = 0; t < teams_.size(); ++t) {
        Team& team = teams_[t];
        const bool bench = static_cast<int>(t) == bench_;
        team.pairWeight = !bench && team.members > 1 ? 1.0 / (team.members - 1) : 0.0;
        team.requiredWeight = bench ? 0.0 : team.members > 1 ? 1.0 : 2.0;
        team.filled = Filled(team.held);
        RefreshEstimates(team);
    }
}

const std::vector<int>& TeamModel::PartnerTeams(int x) const {
    const int team = persons_[x].team;
    if (team == bench_)
        return all_;
    return teams_[team].members > 1 ? allOrBench_ : severalOrBench_;
}

bool TeamModel::NobodyCanMove() const {
    return several_.empty() && (teams_[bench_].movable.empty() || all_.empty());
}

std::vector<TeamModel::Place> TeamModel::Places() const {
    std::vector<Place> places;
    places.reserve(persons_.size());
    for (const Person& person : persons_)
        places.push_back({person.team, person.slot});
    return places;
}

void TeamModel::Restore(const std::vector<Place>& places) {
    std::vector<int> filledAtStart;
    for (const Team& team : teams_)
        filledAtStart.push_back(team.filledAtStart);
    for (std::size_t p = 0; p < persons_.size(); ++p) {
        persons_[p].team = places[p].team;
        persons_[p].slot = places[p].slot;
    }
    BuildTeams();
    for (std::size_t t = 0; t < teams_.size(); ++t)
        teams_[t].filledAtStart = filledAtStart[t];
}

void TeamModel::Write(const std::vector<Place>& places) {
    for (std::size_t p = 0; p < persons_.size(); ++p)
        if (persons_[p].team != bench_)
            grid_.At(persons_[p].team, persons_[p].slot) = ProfileRecord{};
    for (std::size_t p = 0; p < places.size(); ++p)
        if (places[p].team != bench_)
            grid_.At(places[p].team, places[p].slot) = *records_[p];
}

// --- The rules a move must keep ----------------------------------------------------------

int TeamModel::Filled(std::span<const int> held) const {
    int filled = 0;
    for (std::size_t id = 0; id < kinds_; ++id)
        filled += std::min(held[id], rule_.Required(static_cast<int>(id)));
    return filled;
}

// --- The objective -----------------------------------------------------------------------

WideSum TeamModel::Touch(const Team& team, std::size_t p) const {
    WideSum sum = 0;
    for (std::size_t d = 0; d < width_; ++d)
        sum += team.welcomes[d] * Own(p)[d] + Welcomes(p)[d] * team.own[d];
    return sum;
}

// A team's change of V when `out` leaves it for `in`, exactly, over its denominator.
std::pair<WideSum, WideSum> TeamModel::Change(int t, int out, int in) const {
    if (t == bench_)
        return {0, 1};
    const Team& team = teams_[t];
    const WideSum requiredChange = required_[in] - required_[out];
    if (team.members <= 1)
        return {2 * requiredChange, 1};
    WideSum change = 2 * self_[out] - Touch(team, out);
    for (std::size_t d = 0; d < width_; ++d)
        change += Welcomes(in)[d] * (team.own[d] - Own(out)[d]) +
                  Own(in)[d] * (team.welcomes[d] - Welcomes(out)[d]);
    const WideSum denominator = team.members - 1;
    return {change + denominator * requiredChange, denominator};
}

bool TeamModel::Gains(int x, int y) const {
    const auto [changeA, denominatorA] = Change(persons_[x].team, x, y);
    const auto [changeB, denominatorB] = Change(persons_[y].team, y, x);
    return changeA * denominatorB + changeB * denominatorA > 0;
}

// The teams are grouped by size, each group's P summed over its one denominator.
bool TeamModel::ExactlyBetter(const std::vector<Place>& a, const std::vector<Place>& b) const {
    std::map<int, WideSum> pairs; // by denominator
    WideSum required = 0;
    const auto add = [&](const std::vector<Place>& places, int sign) {
        std::vector<std::vector<int>> members(teams_.size());
        for (std::size_t p = 0; p < places.size(); ++p)
            members[places[p].team].push_back(static_cast<int>(p));
        std::vector<WideSum> welcomes(width_), own(width_);
        for (int t = 0; t < bench_; ++t) {
            const std::vector<int>& team = members[t];
            if (team.size() == 1) {
                required += sign * 2 * required_[team[0]];
                continue;
            }
            // P from the team's sums, as the search keeps it.
            std::ranges::fill(welcomes, 0);
            std::ranges::fill(own, 0);
            WideSum pairSum = 0;
            for (const int p : team) {
                required += sign * required_[p];
                pairSum -= self_[p];
                for (std::size_t d = 0; d < width_; ++d) {
                    welcomes[d] += Welcomes(p)[d];
                    own[d] += Own(p)[d];
                }
            }
            for (std::size_t d = 0; d < width_; ++d)
                pairSum += welcomes[d] * own[d];
            pairs[static_cast<int>(team.size()) - 1] += sign * pairSum;
        }
    };
    add(a, 1);
    add(b, -1);
    long long lcm = 1;
    for (const auto& [denominator, sum] : pairs)
        lcm = std::lcm(lcm, static_cast<long long>(denominator));
    const WideSum common = lcm;
    WideSum difference = required * common;
    for (const auto& [denominator, sum] : pairs)
        difference += sum * (common / denominator);
    return difference > 0;
}

// --- Moves -------------------------------------------------------------------------------

void TeamModel::Swap(int x, int y) {
    Person& px = persons_[x];
    Person& py = persons_[y];
    Team& a = teams_[px.team];
    Team& b = teams_[py.team];
    for (std::size_t d = 0; d < width_; ++d) {
        const WideSum welcomes = static_cast<WideSum>(Welcomes(y)[d]) - Welcomes(x)[d];
        const WideSum own = static_cast<WideSum>(Own(y)[d]) - Own(x)[d];
        a.welcomes[d] += welcomes;
        a.own[d] += own;
        b.welcomes[d] -= welcomes;
        b.own[d] -= own;
    }
    std::replace(a.movable.begin(), a.movable.end(), x, y);
    std::replace(b.movable.begin(), b.movable.end(), y, x);
    Exchange(a.held, a.filled, b.held, b.filled, px.id, py.id);
    std::swap(px.team, py.team);
    std::swap(px.slot, py.slot);
    RefreshEstimates(a);
    RefreshEstimates(b);
}

void TeamModel::Exchange(std::span<int> heldA, int& filledA, std::span<int> heldB, int& filledB,
                         int idX, int idY) const {
    if (idX >= 0)
        --heldA[idX], ++heldB[idX];
    if (idY >= 0)
        --heldB[idY], ++heldA[idY];
    filledA = Filled(heldA);
    filledB = Filled(heldB);
}

void TeamModel::Reseat(int t, std::span<const int> movable, std::span<const int> slotOf,
                       std::span<const int> held, int filled) {
    Team& team = teams_[t];
    std::ranges::copy(movable, team.movable.begin());
    for (const int p : team.movable) {
        persons_[p].team = t;
        persons_[p].slot = slotOf[p];
    }
    std::ranges::copy(held, team.held.begin());
    team.filled = filled;
}

// The estimates of a team's sums after it changed.
void TeamModel::RefreshEstimates(Team& team) {
    for (std::size_t d = 0; d < width_; ++d) {
        team.welcomesEstimate[d] = static_cast<double>(team.welcomes[d]);
        team.ownEstimate[d] = static_cast<double>(team.own[d]);
    }
}

} // namespace qc::improve
