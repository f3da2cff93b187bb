/*
 * Models the teams as people with places, each team holding sums of its members' two score vectors
 * and counts of the kinds of place it holds, so that moves can be weighed and made without
 * rescanning the grid. The constructor builds this in a fixed order: placed people and then
 * waiting ones are gathered, scored, bound by the rules between people, and summed into teams.
 * Swap updates a team's sums in place, while Seat, Relocate and Restore rebuild them. Gains are
 * kept exactly in WideSum integers over a denominator, with doubles only as estimates, and Write
 * copies chosen places back into the grid.
 */
#include "improve/TeamModel.h"

#include "simulator/Expected.h"
#include "simulator/TwinMatch.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace qc::improve {

TeamModel::TeamModel(SimulationInput& input, const std::vector<std::uint8_t>& defined,
                     const std::vector<std::string>& structure,
                     const std::vector<ProfileRecord>& keptOut, const ImproveRules& rules)
    : grid_(input.Teams.TeamGrid), rule_(structure, input.PositionList),
      kinds_(static_cast<std::size_t>(rule_.Kinds())) {
    // Gather must run first: Score reads records_ and Bind reads inPlay_ and each person's team,
    // and both are filled only by Gather.
    Gather(input, keptOut);
    Score(input, defined);
    Bind(rules);
    for (std::size_t p = 0; p < persons_.size(); ++p)
        if (persons_[p].movable)
            movable_.push_back(static_cast<int>(p));
    BuildTeams();
    ListTeams();
    // What each team fills at the start is recorded once, here; Rebuild carries it over so that
    // later rebuilds do not reset it.
    for (Team& team : teams_)
        team.filledAtStart = Filled(team.held);
}

// The placed people, then whoever is in play and in no place on the bench.
void TeamModel::Gather(SimulationInput& input, const std::vector<ProfileRecord>& keptOut) {
    // The grid covers the shape's places, so the swaps may write through it.
    const TeamPlaces places(input.Teams);
    // The bench has the number one past the last team, so teams_ and emptySlots_ each hold bench_
    // + 1 entries.
    bench_ = places.Teams();
    emptySlots_.assign(static_cast<std::size_t>(bench_) + 1, {});
    for (int t = 0; t < places.Teams(); ++t)
        for (int s = 0; s < places.Slots(); ++s)
            if (places.Occupied(t, s)) {
                records_.push_back(&grid_.At(t, s));
                // A placed person may move only where the grid marks the place as the
                // recommendation's; the remaining flags all start false.
                persons_.push_back({t, s, rule_.IdOf(grid_.At(t, s).Position.Text()),
                                    grid_.Recommended(t, s), false, false, false, false, false});
            } else {
                // Slots are visited in rising order, so each team's empty slots start sorted and
                // front() is the lowest.
                emptySlots_[t].push_back(s);
            }
    // Each placed person takes one equal record out of play first, so that twins stay two.
    // The placed people's records are then those in play too, as the grid is written over
    // at the end.
    TwinMatch inPlay(input.BaselinePool);
    // Each pointer is rewritten to the pool's record, so Write later copies the records in play.
    // Two equal placed records with two equal records in the pool take different entries, one
    // each.
    for (const ProfileRecord*& placed : records_) {
        const std::optional<std::size_t> k = inPlay.Take(*placed);
        inPlay_.push_back(k ? static_cast<int>(*k) : -1);
        // Someone placed but not in play keeps a copy of their own.
        placed = k ? &input.BaselinePool[*k] : &owned_.emplace_back(*placed);
    }
    // Those kept out wait nowhere.
    for (const ProfileRecord& out : keptOut)
        (void)inPlay.Take(out);
    // Whatever in the pool no placed person and nobody kept out took waits on the bench with no
    // slot (-1) and may move.
    for (std::size_t k = 0; k < input.BaselinePool.size(); ++k)
        if (!inPlay.Taken(k)) {
            const ProfileRecord& waiting = input.BaselinePool[k];
            records_.push_back(&waiting);
            inPlay_.push_back(static_cast<int>(k));
            persons_.push_back({bench_, -1, rule_.IdOf(waiting.Position.Text()), true, false, false,
                                false, false, false});
        }
}

// The rules between people as pairs of the model's people: each rule cut down to those of
// its people in the model, and one left with fewer than two asks nothing.
void TeamModel::Bind(const ImproveRules& rules) {
    // Offset tables: person p's bonds are bonds_ from bondStart_[p] up to bondStart_[p + 1], and
    // rule r's members lie in ruleMembers_ between ruleStart_[r] and ruleStart_[r + 1]. With no
    // rules, every range is empty.
    bondStart_.assign(persons_.size() + 1, 0);
    ruleStart_.assign(1, 0);
    if (rules.Rules.empty())
        return;
    // The record number of person p, or 0 for someone out of play (index -1) or past the end of
    // InPlay; no rule names 0.
    const auto recordOf = [&](std::size_t p) {
        const int k = inPlay_[p];
        return k >= 0 && static_cast<std::size_t>(k) < rules.InPlay.size() ? rules.InPlay[k] : 0;
    };
    // emplace keeps the first person where two share a record number.
    std::unordered_map<int, int> personOf; // by record
    for (std::size_t p = 0; p < persons_.size(); ++p)
        if (const int record = recordOf(p); record > 0)
            personOf.emplace(record, static_cast<int>(p));
    // Only someone waiting on the bench is marked as left out; a named record that is already
    // placed is passed over.
    for (const int record : rules.LeftOut)
        if (const auto found = personOf.find(record); found != personOf.end())
            if (persons_[found->second].team == bench_)
                persons_[found->second].leftOut = anyLeftOut_ = true;
    std::vector<std::vector<Bond>> bonds(persons_.size());
    std::vector<int> members;
    for (const Rule& rule : rules.Rules) {
        members.clear();
        for (const int record : rule.People)
            if (const auto found = personOf.find(record); found != personOf.end())
                if (std::ranges::find(members, found->second) == members.end())
                    members.push_back(found->second);
        // A rule naming three records of which only one is in the model keeps one member and is
        // dropped, so it neither binds moves nor counts in Broken.
        if (members.size() < 2)
            continue;
        const bool apart = rule.Kind == RuleKind::Apart;
        // Each ordered pair gets a bond, so a rule of three people gives each of them two bonds.
        for (const int p : members)
            for (const int q : members)
                if (p != q)
                    bonds[p].push_back({q, apart});
        ruleMembers_.insert(ruleMembers_.end(), members.begin(), members.end());
        ruleStart_.push_back(ruleMembers_.size());
        ruleApart_.push_back(apart);
    }
    // Sorting and removing duplicates drops identical bonds that two rules gave the same pair,
    // before they are laid end to end in bonds_.
    for (std::size_t p = 0; p < persons_.size(); ++p) {
        std::ranges::sort(bonds[p]);
        const auto [first, last] = std::ranges::unique(bonds[p]);
        bonds[p].erase(first, last);
        // bonded and ruled start equal; Seat later sets ruled alone for someone seated.
        persons_[p].bonded = persons_[p].ruled = !bonds[p].empty();
        bonds_.insert(bonds_.end(), bonds[p].begin(), bonds[p].end());
        bondStart_[p + 1] = bonds_.size();
    }
}

// Everyone's levels as the simulator scores them.
void TeamModel::Score(const SimulationInput& input, const std::vector<std::uint8_t>& defined) {
    // The table is built over records_ in person order, so row p of every array below belongs to
    // person p.
    const ScoreTable scores(input, defined, records_);
    width_ = scores.Width();
    const std::size_t count = records_.size();
    // Flat arrays of width_ values per person: exact integers for decisions, with double copies
    // for the estimates.
    welcomes_.resize(count * width_);
    own_.resize(count * width_);
    welcomesEstimate_.resize(count * width_);
    ownEstimate_.resize(count * width_);
    required_.resize(count);
    self_.resize(count);
    for (std::size_t p = 0; p < count; ++p) {
        // required_ sums a person's required levels over every dimension. self_ is the person's
        // welcomes dotted with their own, which the team products subtract so that only pairs of
        // different people remain.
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
    // Only real teams that hold someone movable are listed: several_ for teams of more than one
    // member, alone_ for a member alone.
    several_.clear();
    alone_.clear();
    for (std::size_t t = 0; t < teams_.size(); ++t) {
        const Team& team = teams_[t];
        if (static_cast<int>(t) != bench_ && !team.movable.empty())
            (team.members > 1 ? several_ : alone_).push_back(static_cast<int>(t));
    }
    // all_ is sorted by team number; the bench is appended last to the lists that include it, and
    // only when someone on the bench may move.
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
    // Every team is reset, filledAtStart included, which is why Rebuild saves and restores it.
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
        // The weights follow V = P / (n - 1) + R: a team of five gets 0.25 and 1, a member alone
        // gets 0 and 2 (its V is 2R), and the bench gets 0 for both.
        team.pairWeight = !bench && team.members > 1 ? 1.0 / (team.members - 1) : 0.0;
        team.requiredWeight = bench ? 0.0 : team.members > 1 ? 1.0 : 2.0;
        team.filled = Filled(team.held);
        RefreshEstimates(team);
    }
}

// Someone on the bench trades only with real teams; a member of a team of several may trade with
// any listed team or the bench; a member alone may trade with a team of several or the bench,
// never with another member alone.
const std::vector<int>& TeamModel::PartnerTeams(int x) const {
    const int team = persons_[x].team;
    if (team == bench_)
        return all_;
    return teams_[team].members > 1 ? allOrBench_ : severalOrBench_;
}

// True when no team of several holds anyone movable and, besides, either nobody on the bench may
// move or no team holds anyone movable, so PartnerTeams offers nobody a trade.
bool TeamModel::NobodyCanMove() const {
    return several_.empty() && (teams_[bench_].movable.empty() || all_.empty());
}

// Indexed by person, in the order of persons_, as Restore, Write and Broken expect.
std::vector<TeamModel::Place> TeamModel::Places() const {
    std::vector<Place> places;
    places.reserve(persons_.size());
    for (const Person& person : persons_)
        places.push_back({person.team, person.slot});
    return places;
}

// The places must be in person order, one for each person; the team sums are then rebuilt from
// them.
void TeamModel::Restore(const std::vector<Place>& places) {
    for (std::size_t p = 0; p < persons_.size(); ++p) {
        persons_[p].team = places[p].team;
        persons_[p].slot = places[p].slot;
    }
    Rebuild();
}

// The teams' sums and lists from where everyone is, keeping what each must fill.
void TeamModel::Rebuild() {
    std::vector<int> filledAtStart;
    for (const Team& team : teams_)
        filledAtStart.push_back(team.filledAtStart);
    BuildTeams();
    for (std::size_t t = 0; t < teams_.size(); ++t)
        teams_[t].filledAtStart = filledAtStart[t];
}

// Every cell held now is cleared before any is written, so a cell the new places leave empty ends
// empty, and a cell passed from one person to another ends with the new one.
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
    // Each kind counts only up to what the structure requires of it: three of a kind where two are
    // required count as two.
    int filled = 0;
    for (std::size_t id = 0; id < kinds_; ++id)
        filled += std::min(held[id], rule_.Required(static_cast<int>(id)));
    return filled;
}

// Each rule counts once, over its members not on the bench. An apart rule whose placed members sit
// in teams 2, 2 and 5 is broken, since 2 repeats; a together rule with one placed member, or none,
// is not.
int TeamModel::Broken(const std::vector<Place>& places) const {
    int broken = 0;
    std::vector<int> teams;
    for (std::size_t r = 0; r + 1 < ruleStart_.size(); ++r) {
        teams.clear();
        for (std::size_t k = ruleStart_[r]; k < ruleStart_[r + 1]; ++k)
            if (const int t = places[ruleMembers_[k]].team; t != bench_)
                teams.push_back(t);
        std::ranges::sort(teams);
        // Apart: two of its people share a team; together: its placed people are in two.
        const bool broke = ruleApart_[r] ? std::ranges::adjacent_find(teams) != teams.end()
                                         : !teams.empty() && teams.front() != teams.back();
        broken += broke;
    }
    return broken;
}

// Broken rules decide first, but only where any bond exists; a tie falls to the exact comparison
// of values.
bool TeamModel::Better(const std::vector<Place>& a, const std::vector<Place>& b) const {
    if (!bonds_.empty())
        if (const int brokenA = Broken(a), brokenB = Broken(b); brokenA != brokenB)
            return brokenA < brokenB;
    return ExactlyBetter(a, b);
}

// A person on the bench, or with no bonds, breaks nothing; anyone else is checked against their
// bonds where everyone stands now.
bool TeamModel::Breaks(int p) const {
    const Person& person = persons_[p];
    if (!person.bonded || person.team == bench_)
        return false;
    return !KeepsBonds(p, person.team, person.team, [&](int q) { return persons_[q].team; });
}

// The other people of p's together bonds, without the apart ones.
std::vector<int> TeamModel::TogetherWith(int p) const {
    std::vector<int> together;
    for (std::size_t k = bondStart_[p]; k < bondStart_[p + 1]; ++k)
        if (!bonds_[k].apart)
            together.push_back(bonds_[k].other);
    return together;
}

// The seated person is marked as staying in and as ruled. Rebuild and ListTeams follow, since team
// sizes and movable lists change, and with them which teams a mover may trade with.
void TeamModel::Seat(int p, int team, int slot) {
    persons_[p].team = team;
    persons_[p].slot = slot;
    persons_[p].staysIn = persons_[p].ruled = true;
    // A place of the recommendation's, as the grid tells it: not one placed by hand.
    grid_.SetRecommended(team, slot, true);
    std::erase(emptySlots_[team], slot);
    Rebuild();
    ListTeams();
}

// The old slot goes back into its team's empty list at its sorted position, so front() stays the
// lowest slot.
void TeamModel::Relocate(int p, int team, int slot) {
    Person& person = persons_[p];
    std::vector<int>& left = emptySlots_[person.team];
    left.insert(std::ranges::upper_bound(left, person.slot), person.slot);
    std::erase(emptySlots_[team], slot);
    person.team = team;
    person.slot = slot;
    grid_.SetRecommended(team, slot, true);
    Rebuild();
    ListTeams();
}

// grouped marks a placed person who shares a team with someone kept together with them.
void TeamModel::MarkGroups() {
    for (std::size_t p = 0; p < persons_.size(); ++p) {
        Person& person = persons_[p];
        if (person.team == bench_)
            continue;
        for (std::size_t k = bondStart_[p]; k < bondStart_[p + 1]; ++k)
            if (!bonds_[k].apart && persons_[bonds_[k].other].team == person.team)
                person.grouped = true;
    }
}

// --- The objective -----------------------------------------------------------------------

WideSum TeamModel::Touch(const Team& team, std::size_t p) const {
    // The cross term of person p with a team's sums, in both directions; when p is in the team, it
    // includes p's own self term twice.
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
    // A member alone has V = 2R, so only the change in required counts, doubled, over 1.
    if (team.members <= 1)
        return {2 * requiredChange, 1};
    // Removing out lowers P by Touch and adds back out's self term twice; adding in raises P by
    // in's cross terms with the team without out, where in's self term cancels. The size stays the
    // same, so the change of V is (the change of P + (n - 1) times the change of R) over n - 1.
    WideSum change = 2 * self_[out] - Touch(team, out);
    for (std::size_t d = 0; d < width_; ++d)
        change += Welcomes(in)[d] * (team.own[d] - Own(out)[d]) +
                  Own(in)[d] * (team.welcomes[d] - Welcomes(out)[d]);
    const WideSum denominator = team.members - 1;
    return {change + denominator * requiredChange, denominator};
}

// Both denominators are 1 or n - 1 of at least 1, so cross-multiplying keeps the sign of the sum
// of the two fractions.
bool TeamModel::Gains(int x, int y) const {
    const auto [changeA, denominatorA] = Change(persons_[x].team, x, y);
    const auto [changeB, denominatorB] = Change(persons_[y].team, y, x);
    return changeA * denominatorB + changeB * denominatorA > 0;
}

// The same sum as Gains in doubles, used to rank candidates; Gains decides exactly.
double TeamModel::SwapGain(int x, int y) const {
    const auto [changeA, denominatorA] = Change(persons_[x].team, x, y);
    const auto [changeB, denominatorB] = Change(persons_[y].team, y, x);
    return static_cast<double>(changeA) / static_cast<double>(denominatorA) +
           static_cast<double>(changeB) / static_cast<double>(denominatorB);
}

double TeamModel::ReplaceGain(int team, int out, int in) const {
    const auto [change, denominator] = Change(team, out, in);
    return static_cast<double>(change) / static_cast<double>(denominator);
}

// Team holds no self or required sums, so they are recomputed here by scanning every person; the
// result is V after the people in coming join, minus V before. A member alone with R = 3 has V =
// 6.
double TeamModel::JoinGain(int team, std::span<const int> coming) const {
    // V of a team of n from its sums: P / (n - 1) + R, or 2R for a member alone.
    const auto value = [](WideSum pairs, WideSum required, int n) {
        if (n == 0)
            return 0.0;
        if (n == 1)
            return 2 * static_cast<double>(required);
        return static_cast<double>(pairs) / (n - 1) + static_cast<double>(required);
    };
    const Team& t = teams_[team];
    std::vector<WideSum> welcomes = t.welcomes;
    std::vector<WideSum> own = t.own;
    WideSum selfSum = 0;
    WideSum required = 0;
    for (std::size_t p = 0; p < persons_.size(); ++p)
        if (persons_[p].team == team) {
            selfSum += self_[p];
            required += required_[p];
        }
    const auto pairsOf = [&](const std::vector<WideSum>& w, const std::vector<WideSum>& o) {
        WideSum pairs = -selfSum;
        for (std::size_t d = 0; d < width_; ++d)
            pairs += w[d] * o[d];
        return pairs;
    };
    const double before = value(pairsOf(welcomes, own), required, t.members);
    for (const int p : coming) {
        selfSum += self_[p];
        required += required_[p];
        for (std::size_t d = 0; d < width_; ++d) {
            welcomes[d] += Welcomes(p)[d];
            own[d] += Own(p)[d];
        }
    }
    return value(pairsOf(welcomes, own), required, t.members + static_cast<int>(coming.size())) -
           before;
}

// The teams are grouped by size, each group's P summed over its one denominator.
bool TeamModel::ExactlyBetter(const std::vector<Place>& a, const std::vector<Place>& b) const {
    // The sign of V(a) - V(b): required terms add directly, and pair sums are grouped by the
    // denominator n - 1 and brought to their least common multiple. Teams of five and four give
    // denominators 4 and 3, so lcm is 12, and their sums are multiplied by 3 and 4 while required
    // is multiplied by 12.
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
                // A member alone counts 2R, as JoinGain's value has it.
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
    // lcm starts at 1, so where no team of several exists, the required term alone decides.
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
    // Each of the two takes the other's place, in any two teams or the bench. Sums shift by the
    // difference of y's vectors and x's, and member counts stay the same because each team keeps
    // its size.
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
    // Each person takes the other's entry in the movable lists, so the order of the lists stays as
    // it was.
    std::replace(a.movable.begin(), a.movable.end(), x, y);
    std::replace(b.movable.begin(), b.movable.end(), y, x);
    Exchange(a.held, a.filled, b.held, b.filled, px.id, py.id);
    std::swap(px.team, py.team);
    std::swap(px.slot, py.slot);
    RefreshEstimates(a);
    RefreshEstimates(b);
}

// The kinds held move with the people (an id below 0 counts for no kind), and what each team fills
// is recounted from its new holdings.
void TeamModel::Exchange(std::span<int> heldA, int& filledA, std::span<int> heldB, int& filledB,
                         int idX, int idY) const {
    if (idX >= 0)
        --heldA[idX], ++heldB[idX];
    if (idY >= 0)
        --heldB[idY], ++heldA[idY];
    filledA = Filled(heldA);
    filledB = Filled(heldB);
}

// movable must hold the team's count of movable people, since it is copied over the list in place;
// slotOf is indexed by person.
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
    // Double copies of the integer sums for the estimates, made again after every change to a
    // team's sums.
    for (std::size_t d = 0; d < width_; ++d) {
        team.welcomesEstimate[d] = static_cast<double>(team.welcomes[d]);
        team.ownEstimate[d] = static_cast<double>(team.own[d]);
    }
}

} // namespace qc::improve
