/*
 * Searches team assignments by simulated annealing, as a reference to compare against: it swaps
 * pairs of movable people between teams and keeps per-team sums (welcomes, own, self, required,
 * members and positions held) so that a swap's change in value comes without scoring whole teams
 * again. The constructor counts how many of each trimmed structure name a team needs, gives each
 * person a kind, and takes the greedy teams' filled places as a floor that no swap may go below.
 * Run cools over a time budget, keeps the best assignment seen, rebuilds the sums from it, climbs
 * to a local optimum and scores the result from scratch. Value, Change and Swap read the sums, so
 * Rebuild must run first.
 */
#include "session/bench/AnnealingReference.h"

#include "session/bench/ImproveBenchKit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace qc::bench {

// Text that does not parse gives 0 from atof and so falls back to 20, as a zero or negative value
// does.
double ReferenceSeconds() {
    if (const char* text = std::getenv("QC_REFERENCE_SECONDS"))
        if (const double seconds = std::atof(text); seconds > 0)
            return seconds;
    return 20;
}

ReferenceAnnealing::ReferenceAnnealing(const Model& model,
                                       const std::vector<std::string>& structure,
                                       const std::vector<int>& greedyTeams, std::vector<int> start)
    : model_(model), width_(model.width), teamOf_(std::move(start)) {
    // Repeated names add to one kind: the structure {"A", "B", "A"} gives kinds_ {A, B} and
    // needed_ {2, 1}.
    for (const std::string& name : structure) {
        const std::string trimmed = Trimmed(name);
        auto known = std::ranges::find(kinds_, trimmed);
        if (known == kinds_.end()) {
            kinds_.push_back(trimmed);
            needed_.push_back(1);
        } else {
            ++needed_[static_cast<std::size_t>(known - kinds_.begin())];
        }
    }
    for (const Placed& person : model.people) {
        // A position the structure does not name gets kind -1, which fills no place and is left
        // out of held_.
        const auto kind = std::ranges::find(kinds_, person.position);
        kindOf_.push_back(kind == kinds_.end() ? -1 : static_cast<int>(kind - kinds_.begin()));
    }
    for (std::size_t p = 0; p < model.people.size(); ++p)
        if (model.people[p].movable)
            movable_.push_back(static_cast<int>(p));
    floor_ = Filled(greedyTeams);
    // Rebuild takes its argument by value and moves it into teamOf_, so teamOf_ is copied here.
    Rebuild(std::vector<int>(teamOf_));
}

AnnealResult ReferenceAnnealing::Run(double seconds, std::uint64_t seed) {
    AnnealResult result;
    std::mt19937_64 random(seed);
    double current = 0;
    for (double v : value_)
        current += v;
    double best = current;
    std::vector<int> bestTeams = teamOf_;
    // With fewer than two movable people no swap is possible, and the starting sum is returned
    // after no steps.
    if (movable_.size() < 2)
        return result.best = current, result;
    std::uniform_int_distribution<std::size_t> pick(0, movable_.size() - 1);
    std::uniform_real_distribution<double> unit(0, 1);

    // The last temperature is a hundredth of the first, where few losses are taken;
    // colder than that only spends the time a final climb does better (tried on the pool
    // of 1,000: a thousandth and ten thousandth ended lower in the same time).
    const double first = FirstTemperature(random, pick);
    const double last = first * 1e-2;
    const Clock::time_point start = Clock::now();
    double temperature = first;
    for (;;) {
        // The clock is read once every 4,096 steps; the temperature falls geometrically, so
        // halfway through it is first × 0.1.
        if ((result.steps & 4095) == 0) {
            const double done = Seconds(Clock::now() - start) / seconds;
            if (done >= 1)
                break;
            temperature = first * std::pow(last / first, done);
        }
        ++result.steps;
        const int x = movable_[pick(random)], y = movable_[pick(random)];
        const int a = teamOf_[x], b = teamOf_[y];
        // Pairs in one team, or whose swap would fill fewer places than the floor, count as steps
        // but are not tried.
        if (a == b || !KeepsStructure(x, y))
            continue;
        const double change = Change(x, y);
        // A loss is taken with probability exp(change / temperature): a loss equal to the
        // temperature is taken about 37% of the time.
        if (change < 0 && unit(random) >= std::exp(change / temperature))
            continue;
        Swap(x, y);
        ++result.accepted;
        current += change;
        // The relative margin keeps rounding noise in the running sum from passing as a new best.
        if (current > best + 1e-9 * std::abs(best)) {
            best = current;
            bestTeams = teamOf_;
        }
    }
    Rebuild(std::move(bestTeams));
    Climb();
    // From scratch, so that the running sum's rounding cannot flatter the reference.
    result.best = SumOf(model_, teamOf_);
    const std::vector<int> filled = Filled(teamOf_);
    // kept stays true only while each team fills at least as many places as the greedy teams did.
    for (std::size_t t = 0; t < filled.size(); ++t)
        result.kept = result.kept && filled[t] >= floor_[t];
    return result;
}

// The starting temperature: a typical loss of a random swap is accepted about half the time
// at first.
double
ReferenceAnnealing::FirstTemperature(std::mt19937_64& random,
                                     std::uniform_int_distribution<std::size_t>& pick) const {
    double losses = 0;
    int counted = 0;
    // Samples 2,000 random pairs. With an average loss L, the temperature L / ln 2 makes exp(−L /
    // T) exactly one half; with no loss sampled it falls back to 1.0.
    for (int k = 0; k < 2000; ++k) {
        const int x = movable_[pick(random)], y = movable_[pick(random)];
        if (teamOf_[x] == teamOf_[y])
            continue;
        if (const double change = Change(x, y); change < 0) {
            losses -= change;
            ++counted;
        }
    }
    return counted > 0 ? losses / counted / std::log(2.0) : 1.0;
}

void ReferenceAnnealing::Rebuild(std::vector<int> teamOf) {
    teamOf_ = std::move(teamOf);
    const auto teams = static_cast<std::size_t>(model_.teams);
    // Sums are laid out team by team, index team × width_ + d, and zeroed before each person is
    // added back.
    welcomes_.assign(teams * width_, 0);
    own_.assign(teams * width_, 0);
    self_.assign(teams, 0);
    required_.assign(teams, 0);
    members_.assign(teams, 0);
    held_.assign(teams * kinds_.size(), 0);
    for (std::size_t p = 0; p < teamOf_.size(); ++p)
        Add(static_cast<int>(p), teamOf_[p], +1);
    value_.resize(teams);
    for (std::size_t t = 0; t < teams; ++t)
        value_[t] = Value(static_cast<int>(t));
}
// Takes every swap that raises the sum until none does: the annealing's best teams may
// still lie a few swaps below a local optimum.
void ReferenceAnnealing::Climb() {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (std::size_t i = 0; i < movable_.size(); ++i)
            for (std::size_t j = i + 1; j < movable_.size(); ++j) {
                const int x = movable_[i], y = movable_[j];
                if (teamOf_[x] != teamOf_[y] && KeepsStructure(x, y) &&
                    Change(x, y) > 1e-9 * std::max(1.0, std::abs(value_[teamOf_[x]]))) {
                    Swap(x, y);
                    swapped = true;
                }
            }
    }
}
// sign +1 adds person p to team t's sums and −1 takes them out.
void ReferenceAnnealing::Add(int p, int t, int sign) {
    const auto team = static_cast<std::size_t>(t);
    for (std::size_t d = 0; d < width_; ++d) {
        welcomes_[team * width_ + d] += sign * model_.Welcomes(p)[d];
        own_[team * width_ + d] += sign * model_.Own(p)[d];
    }
    self_[team] += sign * model_.self[static_cast<std::size_t>(p)];
    required_[team] += sign * model_.required[static_cast<std::size_t>(p)];
    members_[team] += sign;
    if (kindOf_[static_cast<std::size_t>(p)] >= 0)
        held_[team * kinds_.size() + static_cast<std::size_t>(kindOf_[p])] += sign;
}
double ReferenceAnnealing::Value(int t) const {
    const auto team = static_cast<std::size_t>(t);
    return TeamValue(&welcomes_[team * width_], &own_[team * width_], width_, self_[team],
                     required_[team], members_[team]);
}
// V of team t with `out` replaced by `in`.
double ReferenceAnnealing::ValueWith(int t, int out, int in) const {
    const auto team = static_cast<std::size_t>(t);
    const double* w = &welcomes_[team * width_];
    const double* o = &own_[team * width_];
    const double* wOut = model_.Welcomes(out);
    const double* oOut = model_.Own(out);
    const double* wIn = model_.Welcomes(in);
    const double* oIn = model_.Own(in);
    // A swap leaves each team's size unchanged, so the current member count holds for the team
    // after the swap.
    const int n = members_[team];
    const double required = required_[team] - model_.required[static_cast<std::size_t>(out)] +
                            model_.required[static_cast<std::size_t>(in)];
    // A team of one has no pairs: its value is twice its required sum.
    if (n == 1)
        return 2 * required;
    // The pair term is the sum over d of the team's welcome and own sums multiplied together, less
    // the self sum, divided by n − 1.
    double pairs = -(self_[team] - model_.self[static_cast<std::size_t>(out)] +
                     model_.self[static_cast<std::size_t>(in)]);
    for (std::size_t d = 0; d < width_; ++d)
        pairs += (w[d] - wOut[d] + wIn[d]) * (o[d] - oOut[d] + oIn[d]);
    return pairs / (n - 1) + required;
}
double ReferenceAnnealing::Change(int x, int y) const {
    const int a = teamOf_[x], b = teamOf_[y];
    // The change is the two teams' values after the swap minus their values now; a positive change
    // raises the total.
    return ValueWith(a, x, y) - value_[a] + ValueWith(b, y, x) - value_[b];
}
int ReferenceAnnealing::FilledWith(int t, int out, int in) const {
    int filled = 0;
    for (std::size_t k = 0; k < kinds_.size(); ++k) {
        int held = held_[static_cast<std::size_t>(t) * kinds_.size() + k];
        // The comparisons count as 0 or 1, taking out the leaving person's kind and adding the
        // joining one's.
        held -= kindOf_[static_cast<std::size_t>(out)] == static_cast<int>(k);
        held += kindOf_[static_cast<std::size_t>(in)] == static_cast<int>(k);
        // Each kind counts at most needed_[k] places: three of a kind where two are needed fills
        // two.
        filled += std::min(held, needed_[k]);
    }
    return filled;
}
bool ReferenceAnnealing::KeepsStructure(int x, int y) const {
    // With no structure, or two people of one kind, the places filled stay as they are.
    if (kinds_.empty() || kindOf_[x] == kindOf_[y])
        return true;
    const int a = teamOf_[x], b = teamOf_[y];
    return FilledWith(a, x, y) >= floor_[a] && FilledWith(b, y, x) >= floor_[b];
}
void ReferenceAnnealing::Swap(int x, int y) {
    const int a = teamOf_[x], b = teamOf_[y];
    // Both people leave their teams before either joins the other, so each team's sums end up
    // holding the right members.
    Add(x, a, -1);
    Add(y, b, -1);
    Add(x, b, +1);
    Add(y, a, +1);
    teamOf_[x] = b;
    teamOf_[y] = a;
    value_[a] = Value(a);
    value_[b] = Value(b);
}
std::vector<int> ReferenceAnnealing::Filled(const std::vector<int>& teamOf) const {
    // Counts held places from an assignment directly, without the running sums, as the constructor
    // needs for the greedy teams before Rebuild.
    std::vector<int> held(static_cast<std::size_t>(model_.teams) * kinds_.size(), 0);
    for (std::size_t p = 0; p < teamOf.size(); ++p)
        if (kindOf_[p] >= 0)
            ++held[static_cast<std::size_t>(teamOf[p]) * kinds_.size() +
                   static_cast<std::size_t>(kindOf_[p])];
    std::vector<int> filled(static_cast<std::size_t>(model_.teams), 0);
    for (std::size_t t = 0; t < filled.size(); ++t)
        for (std::size_t k = 0; k < kinds_.size(); ++k)
            filled[t] += std::min(held[t * kinds_.size() + k], needed_[k]);
    return filled;
}

} // namespace qc::bench
