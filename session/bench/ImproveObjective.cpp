/*
 * Reworks the improvement's objective from a grid's scores, separately from the improvement
 * itself, so benchmarks can compare the improvement with reference searches. ModelOf reads the
 * occupied slots in team-then-slot order into flat per-person welcomes and own rows, with each
 * person's own dot product and requirement total. SumOf adds those rows up per team for any
 * assignment of people to teams, and TeamValue weighs each team from its totals. CheckedSum scales
 * the current grid's sum by unit and compares it with the simulator's points. TeamsOf, TeamsIn,
 * SamePeople and ShareOf line up and compare a greedy grid with an improved one.
 */
#include "session/bench/ImproveObjective.h"

#include "simulator/Expected.h"
#include "simulator/Scores.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qc::bench {
namespace {

// The sum of expected points as the simulator states it, to check the closed form against.
double ExpectedSum(const SimulationInput& input) {
    const TeamPlaces places(input.Teams);
    const std::vector<std::vector<double>> points = ExpectedMemberPoints(input);
    double sum = 0;
    // Only occupied slots add their points, which matches the people ModelOf collects.
    for (std::size_t t = 0; t < points.size(); ++t)
        for (std::size_t s = 0; s < points[t].size(); ++s)
            if (places.Occupied(static_cast<int>(t), static_cast<int>(s)))
                sum += points[t][s];
    return sum;
}

} // namespace

std::string Trimmed(std::string_view text) {
    // Only spaces and tabs are stripped, so "  GK\t" gives "GK" and an all-blank position gives an
    // empty string.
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
                // records is filled in the same order as model.people, so index p in ScoreTable
                // and in the model is the same person.
                records.push_back(&places.At(t, s));
                model.people.push_back(
                    {t, s, places.Recommended(t, s), Trimmed(places.At(t, s).Position.Text())});
            }
    const ScoreTable scores(input, defined, records);
    model.width = scores.Width();
    // With D defined attributes, one unit of V is worth 500 / D points; for example D = 10 gives
    // 50. With none defined, unit is 0 and every sum scales to 0.
    model.unit = defined.empty() ? 0 : 500.0 / static_cast<double>(defined.size());
    for (std::size_t p = 0; p < records.size(); ++p) {
        double self = 0, required = 0;
        for (std::size_t d = 0; d < model.width; ++d) {
            model.welcomes.push_back(static_cast<double>(scores.Welcomes(p)[d]));
            model.own.push_back(static_cast<double>(scores.Own(p)[d]));
            // self is the person's welcomes dotted with their own levels. TeamValue removes it
            // from the team totals so that no one is counted as their own teammate.
            self +=
                static_cast<double>(scores.Welcomes(p)[d]) * static_cast<double>(scores.Own(p)[d]);
            required += static_cast<double>(scores.Required(p)[d]);
        }
        model.self.push_back(self);
        model.required.push_back(required);
    }
    return model;
}

double TeamValue(const double* welcomes, const double* own, std::size_t width, double self,
                 double required, int members) {
    if (members == 0)
        return 0;
    // A lone member gets 2R, which unit turns into 1000 R / D.
    if (members == 1)
        return 2 * required;
    double pairs = -self;
    // Width 1 example: A has welcomes 2 and own 3, B has welcomes 1 and own 4. The totals give 3 x
    // 7 = 21, and minus self 6 + 4 this leaves 11 = 2x4 + 1x3. With two members V = 11 / 1 + R.
    for (std::size_t d = 0; d < width; ++d)
        pairs += welcomes[d] * own[d];
    return pairs / (members - 1) + required;
}

double SumOf(const Model& model, const std::vector<int>& teamOf) {
    const std::size_t width = model.width;
    std::vector<double> welcomes(static_cast<std::size_t>(model.teams) * width, 0);
    std::vector<double> own(welcomes.size(), 0);
    std::vector<double> self(static_cast<std::size_t>(model.teams), 0);
    std::vector<double> required(self.size(), 0);
    std::vector<int> members(self.size(), 0);
    for (std::size_t p = 0; p < teamOf.size(); ++p) {
        // teamOf is indexed in model.people order, and each entry must lie in [0, model.teams).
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
    // Teams with no members add 0, so empty teams can stay in the count.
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

double CheckedSum(const SimulationInput& input) {
    const Model model = ModelOf(input);
    const double closed = model.unit * SumOf(model, TeamsOf(model));
    const double expected = ExpectedSum(input);
    // The tolerance is relative with a floor of 1: an expected 2000 allows a difference of 0.002,
    // and an expected 0.5 allows 1e-6.
    if (std::abs(closed - expected) > 1e-6 * std::max(1.0, std::abs(expected)))
        return NAN;
    return closed;
}

bool SamePeople(const SimulationInput& greedy, const SimulationInput& improved) {
    const TeamPlaces a(greedy.Teams), b(improved.Teams);
    std::vector<std::string> left, right;
    for (int t = 0; t < a.Teams(); ++t)
        for (int s = 0; s < a.Slots(); ++s) {
            if (a.Occupied(t, s))
                left.push_back(std::string(a.At(t, s).LastName.Text()));
            if (b.Occupied(t, s))
                right.push_back(std::string(b.At(t, s).LastName.Text()));
            // Slots filled by the recommendation may change, but a slot placed by hand must hold
            // the same last name in both grids.
            if (a.Occupied(t, s) && !a.Recommended(t, s) &&
                (!b.Occupied(t, s) || a.At(t, s).LastName.Text() != b.At(t, s).LastName.Text()))
                return false; // someone placed by hand moved
        }
    // Sorting turns both name lists into multisets, so the same people in different slots still
    // compare equal.
    std::ranges::sort(left);
    std::ranges::sort(right);
    return left == right;
}

std::vector<int> TeamsIn(const SimulationInput& teams, const SimulationInput& greedy,
                         const Model& model) {
    std::vector<std::pair<std::string, int>> teamByName;
    const TeamPlaces places(teams.Teams);
    for (int t = 0; t < places.Teams(); ++t)
        for (int s = 0; s < places.Slots(); ++s)
            if (places.Occupied(t, s))
                teamByName.emplace_back(places.At(t, s).LastName.Text(), t);
    // Sorting lets lower_bound with team -1 find the first entry for a name. With a repeated last
    // name, the lowest team holding it is taken.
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

double ShareOf(double greedy, double improved, double best) {
    const double rise = best - greedy;
    // Example: greedy 100, improved 130, best 160 gives 30 / 60 = 0.5. A rise within the relative
    // tolerance counts as a full share of 1.
    if (rise <= 1e-9 * std::max(1.0, std::abs(best)))
        return 1;
    return (improved - greedy) / rise;
}

} // namespace qc::bench
