// How good the teams Improve Teams leaves are, measured against references that share no
// code with the improvement:
//
// - small pools (9 to 16 people, everyone placed, teams of 3 to 6, no structure): every
//   partition into the teams, enumerated, gives the best sum there is;
// - the large pools the recommendation benchmark forms (some people placed by hand, a
//   structure): a simulated annealing started from the improved teams, run for
//   QC_REFERENCE_SECONDS (20 unless set), gives the best sum it finds;
// - a pool of 20,000 people in two teams: how long the whole call takes with a 500 ms
//   budget, preparation included;
// - and, as before, the simulator's sampled gain on the greedy and on the improved teams
//   over a few seeds, which shows whether the improvement stands out from a run's noise.
//
// The sum is the objective itself, the sum over placed members of their expected points;
// the references compute it from the closed form below and check it against
// ExpectedMemberPoints, so that a reference can never measure a different quantity. The
// share of the possible rise, (improved - greedy) / (best - greedy), is the figure to
// watch: 1 means the improvement found the best teams the reference knows. The annealing
// is run on the small pools too, where it must reach the enumeration's best, so that its
// figures on the large pools can be trusted.

#include "improve/Improve.h"
#include "pool/AttributeSet.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "simulator/Expected.h"
#include "simulator/Scores.h"
#include "support/Pools.h"
#include "support/Teams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qc {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int ByHand = 10; // two placed by hand in each of the first five teams

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// How long the annealing reference runs: QC_REFERENCE_SECONDS, so that a developer can
// shorten it or a longer run can check it, or 20 s. On the pool of 1,000 the reference
// still rises a little with more time: it is a lower bound on the best teams, and a share
// measured against it an upper bound on the share of the best.
double ReferenceSeconds() {
    if (const char* text = std::getenv("QC_REFERENCE_SECONDS"))
        if (const double seconds = std::atof(text); seconds > 0)
            return seconds;
    return 20;
}

const char* EndText(ImproveEnd end) {
    switch (end) {
    case ImproveEnd::Proven:
        return "proven";
    case ImproveEnd::Searched:
        return "searched";
    case ImproveEnd::OutOfTime:
        return "out of time";
    case ImproveEnd::Stopped:
        return "stopped";
    }
    return "?";
}

// A pool file and its attribute file in the temporary folder, removed when done.
class ScratchPool {
public:
    explicit ScratchPool(const std::string& name)
        : path_(fs::temp_directory_path() /
                ("qc-improve-" + std::to_string(::getpid()) + "-" + name + ".qcp")) {}
    ~ScratchPool() {
        std::error_code ignored;
        fs::remove(path_, ignored);
        fs::remove(fs::path(path_).replace_extension(".qca"), ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// --- The objective, worked out apart from the improvement --------------------------------
//
// A member of a team of n >= 2 expects (250 I / (n - 1) + 500 R) / D points, with I the
// sum over teammates k of welcomes(m) . own(k) + welcomes(k) . own(m), R the member's
// requirement scores summed and D the number of defined attributes; alone, 1000 R / D. So
// a team's members together expect 500 / D x V, V = P / (n - 1) + R for n >= 2 with P =
// the sum over ordered pairs of distinct members of welcomes . own and R the members'
// requirement scores summed, and V = 2 R alone. P = (sum of welcomes) . (sum of own) - the
// sum of each member's welcomes . own, so a team is weighed from its sums alone.

struct Placed {
    int team;
    int slot;
    bool movable; // chosen by the recommendation; one placed by hand stays
    std::string position;
};

struct Model {
    std::size_t width = 0;
    double unit = 0;                    // expected points per unit of V
    std::vector<double> welcomes, own;  // per person, width apiece
    std::vector<double> self, required; // per person: welcomes . own, requirement scores
    std::vector<Placed> people;         // the placed people, in team-then-slot order
    int teams = 0;

    const double* Welcomes(int p) const { return &welcomes[static_cast<std::size_t>(p) * width]; }
    const double* Own(int p) const { return &own[static_cast<std::size_t>(p) * width]; }
};

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

Model ModelOf(const SimulationInput& input) {
    Model model;
    const std::vector<std::uint8_t> defined = DefinedAttributes(input.Attributes);
    const TeamPlaces places(input.Teams);
    model.teams = places.Teams();
    std::vector<const ProfileRecord*> records;
    for (int t = 0; t < places.Teams(); ++t)
        for (int s = 0; s < places.Slots(); ++s)
            if (places.Occupied(t, s)) {
                records.push_back(&places.At(t, s));
                model.people.push_back(
                    {t, s, places.Recommended(t, s), Trimmed(places.At(t, s).Position.Text())});
            }
    const ScoreTable scores(input, defined, records);
    model.width = scores.Width();
    model.unit = defined.empty() ? 0 : 500.0 / static_cast<double>(defined.size());
    for (std::size_t p = 0; p < records.size(); ++p) {
        double self = 0, required = 0;
        for (std::size_t d = 0; d < model.width; ++d) {
            model.welcomes.push_back(static_cast<double>(scores.Welcomes(p)[d]));
            model.own.push_back(static_cast<double>(scores.Own(p)[d]));
            self +=
                static_cast<double>(scores.Welcomes(p)[d]) * static_cast<double>(scores.Own(p)[d]);
            required += static_cast<double>(scores.Required(p)[d]);
        }
        model.self.push_back(self);
        model.required.push_back(required);
    }
    return model;
}

// V of a team from its sums.
double TeamValue(const double* welcomes, const double* own, std::size_t width, double self,
                 double required, int members) {
    if (members == 0)
        return 0;
    if (members == 1)
        return 2 * required;
    double pairs = -self;
    for (std::size_t d = 0; d < width; ++d)
        pairs += welcomes[d] * own[d];
    return pairs / (members - 1) + required;
}

// The sum of V over teams given each person's team.
double SumOf(const Model& model, const std::vector<int>& teamOf) {
    const std::size_t width = model.width;
    std::vector<double> welcomes(static_cast<std::size_t>(model.teams) * width, 0);
    std::vector<double> own(welcomes.size(), 0);
    std::vector<double> self(static_cast<std::size_t>(model.teams), 0);
    std::vector<double> required(self.size(), 0);
    std::vector<int> members(self.size(), 0);
    for (std::size_t p = 0; p < teamOf.size(); ++p) {
        const auto t = static_cast<std::size_t>(teamOf[p]);
        for (std::size_t d = 0; d < width; ++d) {
            welcomes[t * width + d] += model.Welcomes(static_cast<int>(p))[d];
            own[t * width + d] += model.Own(static_cast<int>(p))[d];
        }
        self[t] += model.self[p];
        required[t] += model.required[p];
        ++members[t];
    }
    double sum = 0;
    for (std::size_t t = 0; t < self.size(); ++t)
        sum += TeamValue(&welcomes[t * width], &own[t * width], width, self[t], required[t],
                         members[t]);
    return sum;
}

std::vector<int> TeamsOf(const Model& model) {
    std::vector<int> teamOf;
    for (const Placed& person : model.people)
        teamOf.push_back(person.team);
    return teamOf;
}

// The sum of expected points as the simulator states it, to check the closed form against.
double ExpectedSum(const SimulationInput& input) {
    const TeamPlaces places(input.Teams);
    const std::vector<std::vector<double>> points = ExpectedMemberPoints(input);
    double sum = 0;
    for (std::size_t t = 0; t < points.size(); ++t)
        for (std::size_t s = 0; s < points[t].size(); ++s)
            if (places.Occupied(static_cast<int>(t), static_cast<int>(s)))
                sum += points[t][s];
    return sum;
}

// The closed form's sum of the grid, in expected points, after checking that it is the
// simulator's; NaN when the two differ, which would make every share below meaningless.
double CheckedSum(const SimulationInput& input) {
    const Model model = ModelOf(input);
    const double closed = model.unit * SumOf(model, TeamsOf(model));
    const double expected = ExpectedSum(input);
    if (std::abs(closed - expected) > 1e-6 * std::max(1.0, std::abs(expected)))
        return NAN;
    return closed;
}

// The improved teams are the same people placed again: the references assume so.
bool SamePeople(const SimulationInput& greedy, const SimulationInput& improved) {
    const TeamPlaces a(greedy.Teams), b(improved.Teams);
    std::vector<std::string> left, right;
    for (int t = 0; t < a.Teams(); ++t)
        for (int s = 0; s < a.Slots(); ++s) {
            if (a.Occupied(t, s))
                left.push_back(std::string(a.At(t, s).LastName.Text()));
            if (b.Occupied(t, s))
                right.push_back(std::string(b.At(t, s).LastName.Text()));
            if (a.Occupied(t, s) && !a.Recommended(t, s) &&
                (!b.Occupied(t, s) || a.At(t, s).LastName.Text() != b.At(t, s).LastName.Text()))
                return false; // someone placed by hand moved
        }
    std::ranges::sort(left);
    std::ranges::sort(right);
    return left == right;
}

// Each person of the model (built from `greedy`) by the team `teams` places them in.
std::vector<int> TeamsIn(const SimulationInput& teams, const SimulationInput& greedy,
                         const Model& model) {
    std::vector<std::pair<std::string, int>> teamByName;
    const TeamPlaces places(teams.Teams);
    for (int t = 0; t < places.Teams(); ++t)
        for (int s = 0; s < places.Slots(); ++s)
            if (places.Occupied(t, s))
                teamByName.emplace_back(places.At(t, s).LastName.Text(), t);
    std::ranges::sort(teamByName);
    const TeamPlaces greedyPlaces(greedy.Teams);
    std::vector<int> teamOf;
    for (const Placed& person : model.people) {
        const std::string name(greedyPlaces.At(person.team, person.slot).LastName.Text());
        teamOf.push_back(
            std::ranges::lower_bound(teamByName, std::pair<std::string, int>(name, -1))->second);
    }
    return teamOf;
}

// --- The exact reference ------------------------------------------------------------------

struct ExactBest {
    double best = -INFINITY; // in units of V
    long long partitions = 0;
};

// Every partition of the people into teams of `size`, each once: a team always takes the
// lowest-numbered person not yet placed, so that the order of the teams is never counted
// again. Each team's V is looked up by the set of its members, worked out beforehand.
class Enumeration {
public:
    Enumeration(const Model& model, int size)
        : size_(size), people_(static_cast<int>(model.people.size())),
          value_(std::size_t{1} << people_, 0) {
        const std::size_t width = model.width;
        std::vector<double> welcomes(width), own(width);
        for (std::uint32_t mask = 0; mask < value_.size(); ++mask) {
            if (std::popcount(mask) != size_)
                continue;
            std::ranges::fill(welcomes, 0);
            std::ranges::fill(own, 0);
            double self = 0, required = 0;
            for (int p = 0; p < people_; ++p)
                if (mask & (1u << p)) {
                    for (std::size_t d = 0; d < width; ++d) {
                        welcomes[d] += model.Welcomes(p)[d];
                        own[d] += model.Own(p)[d];
                    }
                    self += model.self[static_cast<std::size_t>(p)];
                    required += model.required[static_cast<std::size_t>(p)];
                }
            value_[mask] = TeamValue(welcomes.data(), own.data(), width, self, required, size_);
        }
    }

    ExactBest Run() {
        result_ = {};
        Place((std::uint32_t{1} << people_) - 1, 0);
        return result_;
    }

private:
    void Place(std::uint32_t open, double sum) {
        if (open == 0) {
            ++result_.partitions;
            result_.best = std::max(result_.best, sum);
            return;
        }
        const std::uint32_t first = open & (~open + 1);
        Choose(open & ~first, first, size_ - 1, open, sum);
    }
    // Adds `need` more of `candidates` to `team`, each set once (in increasing order).
    void Choose(std::uint32_t candidates, std::uint32_t team, int need, std::uint32_t open,
                double sum) {
        if (need == 0) {
            Place(open & ~team, sum + value_[team]);
            return;
        }
        while (std::popcount(candidates) >= need) {
            const std::uint32_t pick = candidates & (~candidates + 1);
            candidates &= ~pick;
            Choose(candidates, team | pick, need - 1, open, sum);
        }
    }

    int size_;
    int people_;
    std::vector<double> value_;
    ExactBest result_;
};

long long PartitionCount(int people, int size) {
    // people! / (size!^teams teams!), built up one team at a time: C(n - 1, size - 1) ways
    // for the team of the lowest person left.
    long long count = 1;
    for (int left = people; left > 0; left -= size) {
        long long ways = 1;
        for (int k = 1; k < size; ++k)
            ways = ways * (left - k) / k;
        count *= ways;
    }
    return count;
}

// --- The annealing reference --------------------------------------------------------------

struct AnnealResult {
    double best = 0; // in units of V
    long long steps = 0;
    long long accepted = 0;
    bool kept = true; // the best teams keep the rules (checked from scratch)
};

// Swaps of two movable people of different teams, accepted by the Metropolis rule under a
// temperature that falls geometrically with the time spent. Team sizes stay as they are,
// people placed by hand stay, and no team ever fills fewer of the structure's places than
// it did in the greedy teams (the improvement's rule lets no swap lower that number, so
// this allows at least every placement the improvement can reach).
class Annealing {
public:
    Annealing(const Model& model, const std::vector<std::string>& structure,
              const std::vector<int>& greedyTeams, std::vector<int> start)
        : model_(model), width_(model.width), teamOf_(std::move(start)) {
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
            const auto kind = std::ranges::find(kinds_, person.position);
            kindOf_.push_back(kind == kinds_.end() ? -1 : static_cast<int>(kind - kinds_.begin()));
        }
        for (std::size_t p = 0; p < model.people.size(); ++p)
            if (model.people[p].movable)
                movable_.push_back(static_cast<int>(p));
        floor_ = Filled(greedyTeams);
        Rebuild(std::vector<int>(teamOf_));
    }

    AnnealResult Run(double seconds, std::uint64_t seed) {
        AnnealResult result;
        std::mt19937_64 random(seed);
        double current = 0;
        for (double v : value_)
            current += v;
        double best = current;
        std::vector<int> bestTeams = teamOf_;
        if (movable_.size() < 2)
            return result.best = current, result;
        std::uniform_int_distribution<std::size_t> pick(0, movable_.size() - 1);
        std::uniform_real_distribution<double> unit(0, 1);

        // The starting temperature: a typical loss of a random swap is accepted about half
        // the time at first. The last is a hundredth of it, where few losses are taken;
        // colder than that only spends the time a final climb does better (tried on the
        // pool of 1,000: a thousandth and ten thousandth ended lower in the same time).
        double losses = 0;
        int counted = 0;
        for (int k = 0; k < 2000; ++k) {
            const int x = movable_[pick(random)], y = movable_[pick(random)];
            if (teamOf_[x] == teamOf_[y])
                continue;
            if (const double change = Change(x, y); change < 0) {
                losses -= change;
                ++counted;
            }
        }
        const double first = counted > 0 ? losses / counted / std::log(2.0) : 1.0;
        const double last = first * 1e-2;
        const Clock::time_point start = Clock::now();
        double temperature = first;
        for (;;) {
            if ((result.steps & 4095) == 0) {
                const double done = Seconds(Clock::now() - start) / seconds;
                if (done >= 1)
                    break;
                temperature = first * std::pow(last / first, done);
            }
            ++result.steps;
            const int x = movable_[pick(random)], y = movable_[pick(random)];
            const int a = teamOf_[x], b = teamOf_[y];
            if (a == b || !KeepsStructure(x, y))
                continue;
            const double change = Change(x, y);
            if (change < 0 && unit(random) >= std::exp(change / temperature))
                continue;
            Swap(x, y);
            ++result.accepted;
            current += change;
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
        for (std::size_t t = 0; t < filled.size(); ++t)
            result.kept = result.kept && filled[t] >= floor_[t];
        return result;
    }

private:
    void Rebuild(std::vector<int> teamOf) {
        teamOf_ = std::move(teamOf);
        const auto teams = static_cast<std::size_t>(model_.teams);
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
    void Climb() {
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
    void Add(int p, int t, int sign) {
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
    double Value(int t) const {
        const auto team = static_cast<std::size_t>(t);
        return TeamValue(&welcomes_[team * width_], &own_[team * width_], width_, self_[team],
                         required_[team], members_[team]);
    }
    // V of team t with `out` replaced by `in`.
    double ValueWith(int t, int out, int in) const {
        const auto team = static_cast<std::size_t>(t);
        const double* w = &welcomes_[team * width_];
        const double* o = &own_[team * width_];
        const double* wOut = model_.Welcomes(out);
        const double* oOut = model_.Own(out);
        const double* wIn = model_.Welcomes(in);
        const double* oIn = model_.Own(in);
        const int n = members_[team];
        const double required = required_[team] - model_.required[static_cast<std::size_t>(out)] +
                                model_.required[static_cast<std::size_t>(in)];
        if (n == 1)
            return 2 * required;
        double pairs = -(self_[team] - model_.self[static_cast<std::size_t>(out)] +
                         model_.self[static_cast<std::size_t>(in)]);
        for (std::size_t d = 0; d < width_; ++d)
            pairs += (w[d] - wOut[d] + wIn[d]) * (o[d] - oOut[d] + oIn[d]);
        return pairs / (n - 1) + required;
    }
    double Change(int x, int y) const {
        const int a = teamOf_[x], b = teamOf_[y];
        return ValueWith(a, x, y) - value_[a] + ValueWith(b, y, x) - value_[b];
    }
    int FilledWith(int t, int out, int in) const {
        int filled = 0;
        for (std::size_t k = 0; k < kinds_.size(); ++k) {
            int held = held_[static_cast<std::size_t>(t) * kinds_.size() + k];
            held -= kindOf_[static_cast<std::size_t>(out)] == static_cast<int>(k);
            held += kindOf_[static_cast<std::size_t>(in)] == static_cast<int>(k);
            filled += std::min(held, needed_[k]);
        }
        return filled;
    }
    bool KeepsStructure(int x, int y) const {
        if (kinds_.empty() || kindOf_[x] == kindOf_[y])
            return true;
        const int a = teamOf_[x], b = teamOf_[y];
        return FilledWith(a, x, y) >= floor_[a] && FilledWith(b, y, x) >= floor_[b];
    }
    void Swap(int x, int y) {
        const int a = teamOf_[x], b = teamOf_[y];
        Add(x, a, -1);
        Add(y, b, -1);
        Add(x, b, +1);
        Add(y, a, +1);
        teamOf_[x] = b;
        teamOf_[y] = a;
        value_[a] = Value(a);
        value_[b] = Value(b);
    }
    std::vector<int> Filled(const std::vector<int>& teamOf) const {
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

    const Model& model_;
    std::size_t width_;
    std::vector<int> teamOf_;
    std::vector<std::string> kinds_; // the structure's distinct positions
    std::vector<int> needed_;        // how many of each it asks for
    std::vector<int> kindOf_;        // per person, or -1
    std::vector<int> movable_;
    std::vector<int> floor_; // per team: the structure's places the greedy team filled
    std::vector<double> welcomes_, own_, self_, required_, value_;
    std::vector<int> members_, held_;
};

// The improved sum's share of a rise the reference reached; 1 when there was none to make.
double ShareOf(double greedy, double improved, double best) {
    const double rise = best - greedy;
    if (rise <= 1e-9 * std::max(1.0, std::abs(best)))
        return 1;
    return (improved - greedy) / rise;
}

// --- The simulator's sampled gain -----------------------------------------------------------

// The mean over members of their gains as the report states them.
double SampledGain(const SimulationInput& input, std::uint64_t seed) {
    SimulationControl control;
    const SimulationResult result = RunSimulation(input, seed, control);
    double sum = 0;
    int counted = 0;
    for (std::size_t t = 0; t < result.MemberPoints.size(); ++t)
        for (std::size_t s = 0; s < result.MemberPoints[t].size(); ++s) {
            if (!input.Teams.TeamGrid.At(static_cast<int>(t), static_cast<int>(s)).Occupied())
                continue;
            if (const auto gain = GainPercent(result.MemberPoints[t][s], *result.BaselineAverage)) {
                sum += *gain;
                ++counted;
            }
        }
    return sum / counted;
}

struct Spread {
    double mean = 0;
    double sd = 0;
};

Spread SampledGains(const SimulationInput& input, int seeds) {
    std::vector<double> gains;
    for (int seed = 1; seed <= seeds; ++seed)
        gains.push_back(SampledGain(input, static_cast<std::uint64_t>(seed)));
    Spread spread;
    for (double g : gains)
        spread.mean += g / seeds;
    for (double g : gains)
        spread.sd += (g - spread.mean) * (g - spread.mean) / std::max(seeds - 1, 1);
    spread.sd = std::sqrt(spread.sd);
    return spread;
}

// --- The tables printed after the benchmarks ------------------------------------------------

std::vector<std::string> exactRows, annealRows, budgetRows, sampledRows;

std::string Line(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// --- The benchmarks ---------------------------------------------------------------------------

// The recommendation on the prepared session, then Improve Teams on it within the default
// limits once per iteration; nothing when the recommendation fails, which is told.
struct ImproveRun {
    SimulationInput greedy;
    SimulationInput improved;
    Improvement outcome;
    Clock::duration took{};
};

std::optional<ImproveRun> RecommendAndImprove(benchmark::State& state, Primary& p) {
    if (const Status recommended = Recommend(p); !recommended) {
        state.SkipWithError(recommended.error().Message().c_str());
        return std::nullopt;
    }
    ImproveRun run;
    run.greedy = SimulationInputOf(p);
    for (auto _ : state) {
        run.improved = run.greedy;
        const Clock::time_point start = Clock::now();
        run.outcome = ImproveTeams(run.improved, p.Setup.Objective.Structure, {});
        run.took = Clock::now() - start;
        benchmark::DoNotOptimize(run.improved.Teams.TeamGrid.At(0, 0));
    }
    return run;
}

void ImproveAgainstExact(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const auto seed = static_cast<unsigned>(state.range(2));
    const ScratchPool pool("exact-" + std::to_string(people) + "-" + std::to_string(seed));
    Primary p;
    // Nobody placed by hand and no structure, each pool of its own seed: the pools the exact
    // reference can enumerate, each different.
    test::PrepareRecommendation(p, pool.Path(), people, people / size, size, 0, {}, seed);
    auto run = RecommendAndImprove(state, p);
    if (!run)
        return;
    const auto& [greedy, improved, outcome, took] = *run;
    const Model model = ModelOf(greedy);
    if (static_cast<int>(model.people.size()) != people || TotalPlaced(greedy.Teams) != people) {
        state.SkipWithError("the recommendation did not place everyone");
        return;
    }
    const double greedySum = CheckedSum(greedy);
    const double improvedSum = CheckedSum(improved);
    const Clock::time_point start = Clock::now();
    Enumeration enumeration(model, size);
    const ExactBest exact = enumeration.Run();
    const double enumerated = Seconds(Clock::now() - start);
    const double bestSum = model.unit * exact.best;
    if (std::isnan(greedySum) || std::isnan(improvedSum) || !SamePeople(greedy, improved) ||
        exact.partitions != PartitionCount(people, size)) {
        state.SkipWithError("the reference does not agree with the simulator's expectation");
        return;
    }
    const double share = ShareOf(greedySum, improvedSum, bestSum);
    // The annealing reference of the large pools on the same pool, briefly: how near it
    // comes to the best says how far its figures can be trusted where nothing is exact.
    Annealing annealing(model, {}, TeamsOf(model), TeamsIn(improved, greedy, model));
    const double annealedSum =
        model.unit * annealing.Run(std::min(0.25, ReferenceSeconds()), 1).best;
    state.counters["greedy_sum"] = greedySum;
    state.counters["improved_sum"] = improvedSum;
    state.counters["best_sum"] = bestSum;
    state.counters["share"] = share;
    state.counters["proven"] = outcome.End == ImproveEnd::Proven;
    const auto reaches = [&](double sum) {
        return sum >= bestSum - 1e-6 * std::max(1.0, std::abs(bestSum)) ? "yes" : "no";
    };
    exactRows.push_back(Line("%6d %5d %5u %12.1f %12.1f %12.1f %6.3f %-11s %6s %8.1f %10lld %7.2f "
                             "%7s",
                             people, size, seed, greedySum, improvedSum, bestSum, share,
                             EndText(outcome.End), reaches(improvedSum), 1000 * Seconds(took),
                             exact.partitions, enumerated, reaches(annealedSum)));
}

BENCHMARK(ImproveAgainstExact)
    ->ArgNames({"people", "size", "seed"})
    ->Args({9, 3, 1})
    ->Args({10, 5, 2})
    ->Args({12, 3, 3})
    ->Args({12, 4, 4})
    ->Args({12, 6, 5})
    ->Args({15, 3, 6})
    ->Args({15, 5, 7})
    ->Args({16, 4, 8})
    ->Args({12, 4, 9})
    ->Args({15, 3, 10})
    ->Args({16, 4, 11})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void ImproveAgainstAnnealing(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int teams = static_cast<int>(state.range(1));
    const int size = static_cast<int>(state.range(2));
    const ScratchPool pool(std::to_string(people));
    Primary p;
    test::PrepareRecommendation(p, pool.Path(), people - ByHand, teams, size, ByHand);
    auto run = RecommendAndImprove(state, p);
    if (!run)
        return;
    const auto& [greedy, improved, outcome, took] = *run;
    const double greedySum = CheckedSum(greedy);
    const double improvedSum = CheckedSum(improved);
    if (std::isnan(greedySum) || std::isnan(improvedSum) || !SamePeople(greedy, improved)) {
        state.SkipWithError("the reference does not agree with the simulator's expectation");
        return;
    }
    const Model model = ModelOf(greedy);
    const std::vector<int> start = TeamsIn(improved, greedy, model);
    const double seconds = ReferenceSeconds();
    Annealing annealing(model, p.Setup.Objective.Structure, TeamsOf(model), start);
    const AnnealResult reference = annealing.Run(seconds, 1);
    const double bestSum = std::max(model.unit * reference.best, improvedSum);
    const double share = ShareOf(greedySum, improvedSum, bestSum);
    if (!reference.kept) {
        state.SkipWithError("the annealing broke the structure rule");
        return;
    }
    state.counters["gain_before_%"] = outcome.GainBefore.value_or(NAN);
    state.counters["gain_after_%"] = outcome.GainAfter.value_or(NAN);
    state.counters["moved"] = outcome.Moved;
    state.counters["brought_in"] = outcome.BroughtIn;
    state.counters["finished"] = outcome.Finished();
    state.counters["share"] = share;
    annealRows.push_back(Line("%6d %5d %4d %12.1f %12.1f %12.1f %6.3f %-11s %6d %8.0f %5.0f %11lld",
                              people, teams, size, greedySum, improvedSum, bestSum, share,
                              EndText(outcome.End), outcome.Moved, 1000 * Seconds(took), seconds,
                              reference.steps));

    const int seeds = people >= 1000 ? 3 : 10;
    const Spread before = SampledGains(greedy, seeds);
    const Spread after = SampledGains(improved, seeds);
    sampledRows.push_back(
        Line("%6d %5d %4d %+10.2f%% %+10.2f%% %5d %+10.2f%% %6.2f %+10.2f%% %6.2f", people, teams,
             size, outcome.GainBefore.value_or(NAN), outcome.GainAfter.value_or(NAN), seeds,
             before.mean, before.sd, after.mean, after.sd));
}

BENCHMARK(ImproveAgainstAnnealing)
    ->ArgNames({"people", "teams", "size"})
    ->Args({1000, 200, 5})
    ->Args({100, 20, 5})
    ->Args({40, 8, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Two teams of 10,000: the largest pool in the grid's limit, where the preparation and the
// exact sums cost most. The budget must bound the whole call, not only the search.
void ImproveWithinBudget(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int teams = static_cast<int>(state.range(1));
    const auto budget = std::chrono::milliseconds(state.range(2));
    const ScratchPool pool("budget-" + std::to_string(people));
    Primary p;
    test::PrepareRecommendation(p, pool.Path(), people, teams, people / teams, 0, {});
    if (const Status recommended = Recommend(p); !recommended) {
        state.SkipWithError(recommended.error().Message().c_str());
        return;
    }
    const SimulationInput greedy = SimulationInputOf(p);
    SimulationInput improved;
    Improvement outcome;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        improved = greedy;
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        ImproveLimits limits;
        limits.Budget = budget;
        outcome = ImproveTeams(improved, {}, limits);
        longest = std::max(longest, Seconds(Clock::now() - start));
        benchmark::DoNotOptimize(improved.Teams.TeamGrid.At(0, 0));
    }
    // What stating the gain once costs on this pool, outside any budget: the floor of a
    // call that states it before and after.
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(ExpectedGain(greedy));
    const double gainTook = Seconds(Clock::now() - start);
    state.counters["longest_ms"] = 1000 * longest;
    state.counters["expected_gain_ms"] = 1000 * gainTook;
    state.counters["moved"] = outcome.Moved;
    budgetRows.push_back(Line("%6d %5d %9lld %10.0f %-11s %6d %+10.3f%% %+10.3f%% %8.0f", people,
                              teams, static_cast<long long>(budget.count()), 1000 * longest,
                              EndText(outcome.End), outcome.Moved, outcome.GainBefore.value_or(NAN),
                              outcome.GainAfter.value_or(NAN), 1000 * gainTook));
}

BENCHMARK(ImproveWithinBudget)
    ->ArgNames({"people", "teams", "budget_ms"})
    ->Args({20000, 2, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void PrintTables() {
    std::printf("\nAgainst the best partition, by enumeration (everyone placed, no structure):\n"
                "%6s %5s %5s %12s %12s %12s %6s %-11s %6s %8s %10s %7s %7s\n",
                "people", "size", "seed", "greedy", "improved", "best", "share", "end", "best?",
                "ms", "partitions", "enum s", "anneal?");
    for (const std::string& row : exactRows)
        std::printf("%s\n", row.c_str());
    std::printf("\nAgainst simulated annealing from the improved teams (10 placed by hand, a "
                "structure):\n%6s %5s %4s %12s %12s %12s %6s %-11s %6s %8s %5s %11s\n",
                "people", "teams", "size", "greedy", "improved", "reference", "share", "end",
                "moved", "ms", "ref s", "ref steps");
    for (const std::string& row : annealRows)
        std::printf("%s\n", row.c_str());
    std::printf("\nThe whole call within a budget (gain ms: one ExpectedGain of the pool):\n"
                "%6s %5s %9s %10s %-11s %6s %11s %11s %8s\n",
                "people", "teams", "budget ms", "longest ms", "end", "moved", "gain before",
                "gain after", "gain ms");
    for (const std::string& row : budgetRows)
        std::printf("%s\n", row.c_str());
    std::printf("\nExpected and sampled gain, greedy -> improved:\n"
                "%6s %5s %4s %11s %11s %5s %11s %6s %11s %6s\n",
                "people", "teams", "size", "expected", "expected", "seeds", "sampled", "sd",
                "sampled", "sd");
    for (const std::string& row : sampledRows)
        std::printf("%s\n", row.c_str());
    std::printf("\nSums are of the members' expected points. share = (improved - greedy) / "
                "(best - greedy).\n");
}

} // namespace
} // namespace qc

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qc::PrintTables();
    return 0;
}
