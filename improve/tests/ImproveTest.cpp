#include "improve/Improve.h"
#include "simulator/Expected.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

namespace qc {
namespace {

const char* const Positions[] = {"Clerk", "Manager", "Tester", "Driver"};

struct Shape {
    const char* name;
    int people; // placed, in team-then-slot order, then the rest of the grid empty
    int teams;
    int size;
    int handEvery; // every k-th placed person was placed by hand; 0: nobody
    std::vector<std::string> structure;
    unsigned seed;
};

// A pool of people with random levels and positions, placed in the grid in order and
// marked as the recommendation's except every `handEvery`-th; a few more people are in
// play but not placed, as when there are more people than places.
SimulationInput RandomTeams(const Shape& shape) {
    std::mt19937 random(shape.seed);
    auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    SimulationInput input;
    for (int a = 0; a < AttributeCount; ++a) {
        AttributeRecord& attribute = input.Attributes[a];
        // A few attributes left undefined: they must weigh nothing.
        attribute.Name.Store(a % 7 == 6 ? "UNDEFINED" : "A" + std::to_string(a));
        attribute.GeneralImportance = static_cast<std::int16_t>(between(0, 5));
        attribute.InterpersonalRelevance = static_cast<std::int16_t>(between(0, 5));
        attribute.RelevanceBySelf = static_cast<std::int16_t>(between(0, 5));
        attribute.Occurrence = static_cast<std::int16_t>(between(1, 5));
    }
    input.PositionList.resize(std::size(Positions));
    for (std::size_t j = 0; j < std::size(Positions); ++j)
        input.PositionList[j].Store(Positions[j]);
    input.Averages.assign(std::size(Positions), {});
    for (auto& row : input.Averages)
        for (auto& level : row)
            level = static_cast<std::int16_t>(between(-3, 5));
    input.Teams.TeamCount = static_cast<std::int16_t>(shape.teams);
    input.Teams.TeamSize = static_cast<std::int16_t>(shape.size);
    EXPECT_TRUE(input.Teams.TeamGrid.Reset(shape.teams, shape.size));
    for (int k = 0; k < shape.people + 3; ++k) {
        ProfileRecord person = test::Person("P" + std::to_string(k), "",
                                            Positions[between(0, std::size(Positions) - 1)]);
        for (int a = 0; a < AttributeCount; ++a) {
            person.OwnLevels[a] = static_cast<std::int16_t>(between(0, 10));
            person.CompatLevels[a] = static_cast<std::int16_t>(between(-5, 5));
        }
        input.BaselinePool.push_back(person);
    }
    for (int k = 0; k < shape.people; ++k) {
        const int t = k / shape.size;
        const int s = k % shape.size;
        input.Teams.TeamGrid.At(t, s) = input.BaselinePool[k];
        input.Teams.TeamGrid.SetRecommended(t, s, shape.handEvery == 0 || k % shape.handEvery);
    }
    return input;
}

double ExpectedSum(const SimulationInput& input) {
    double sum = 0;
    for (const auto& team : ExpectedMemberPoints(input))
        for (double points : team)
            sum += points;
    return sum;
}

// How many of the structure's places each team fills.
std::vector<int> Filled(const SimulationInput& input, const std::vector<std::string>& structure) {
    std::vector<int> filled;
    for (int t = 0; t < input.Teams.TeamCount; ++t) {
        std::map<std::string, int> held;
        for (int s = 0; s < input.Teams.TeamSize; ++s)
            if (input.Teams.TeamGrid.At(t, s).Occupied())
                ++held[input.Teams.TeamGrid.At(t, s).Position.Text()];
        int count = 0;
        for (const std::string& position : structure)
            if (held[position]-- > 0)
                ++count;
        filled.push_back(count);
    }
    return filled;
}

std::vector<std::string> Labels(const SimulationInput& input) {
    std::vector<std::string> labels;
    const TeamGrid& grid = input.Teams.TeamGrid;
    for (int t = 0; t < grid.Teams(); ++t)
        for (int s = 0; s < grid.Slots(); ++s)
            labels.push_back(grid.At(t, s).Occupied() ? PersonLabel(grid.At(t, s)) : "");
    return labels;
}

const Shape Shapes[] = {
    {"twelve in four teams of three", 12, 4, 3, 0, {}, 1},
    {"fourteen in three teams of five, the last short", 14, 3, 5, 0, {}, 2},
    {"teams of two with people placed by hand", 16, 8, 2, 3, {}, 3},
    {"a structure of a manager and a clerk", 20, 5, 4, 0, {"Manager", "Clerk"}, 4},
    {"a structure asking twice, people by hand", 24, 6, 4, 4, {"Tester", "Tester", "Driver"}, 5},
    {"a member alone beside teams of several", 10, 4, 3, 0, {}, 6},
    {"everyone placed by hand", 10, 5, 2, 1, {}, 7},
    {"one team", 6, 1, 6, 0, {}, 8},
};

TEST(ImproveTeams, KeepsEveryRuleAndNeverLowersTheSum) {
    for (const Shape& shape : Shapes) {
        SCOPED_TRACE(shape.name);
        const SimulationInput before = RandomTeams(shape);
        SimulationInput improved = before;
        const Improvement result = ImproveTeams(improved, shape.structure, {});
        ASSERT_TRUE(result.Finished);

        const TeamGrid& was = before.Teams.TeamGrid;
        const TeamGrid& now = improved.Teams.TeamGrid;
        std::vector<std::string> everyoneBefore, everyoneAfter;
        for (int t = 0; t < was.Teams(); ++t) {
            int membersBefore = 0, membersAfter = 0;
            for (int s = 0; s < was.Slots(); ++s) {
                membersBefore += was.At(t, s).Occupied();
                membersAfter += now.At(t, s).Occupied();
                EXPECT_EQ(was.Recommended(t, s), now.Recommended(t, s));
                if (was.At(t, s).Occupied() && !was.Recommended(t, s)) {
                    EXPECT_EQ(PersonLabel(now.At(t, s)), PersonLabel(was.At(t, s)))
                        << "placed by hand in team " << t << " slot " << s;
                }
            }
            EXPECT_EQ(membersAfter, membersBefore) << "team " << t;
        }
        std::vector<std::string> labelsBefore = Labels(before), labelsAfter = Labels(improved);
        std::ranges::sort(labelsBefore);
        std::ranges::sort(labelsAfter);
        EXPECT_EQ(labelsAfter, labelsBefore) << "the same people, each once";

        const std::vector<int> filledBefore = Filled(before, shape.structure);
        const std::vector<int> filledAfter = Filled(improved, shape.structure);
        for (std::size_t t = 0; t < filledBefore.size(); ++t)
            EXPECT_GE(filledAfter[t], filledBefore[t]) << "structure of team " << t;

        const double sumBefore = ExpectedSum(before);
        const double sumAfter = ExpectedSum(improved);
        if (result.Swaps > 0) {
            EXPECT_GT(sumAfter, sumBefore);
            EXPECT_GT(*result.GainAfter, *result.GainBefore);
        } else {
            EXPECT_EQ(Labels(improved), Labels(before));
        }
        EXPECT_DOUBLE_EQ(*result.GainBefore, *ExpectedGain(before));
        EXPECT_DOUBLE_EQ(*result.GainAfter, *ExpectedGain(improved));

        SimulationInput again = before;
        const Improvement second = ImproveTeams(again, shape.structure, {});
        EXPECT_EQ(Labels(again), Labels(improved)) << "the same input gives the same teams";
        EXPECT_EQ(second.Swaps, result.Swaps);
    }
}

// Where it stops, no single swap it may make raises the sum: checked by trying every one
// and scoring it from scratch.
// The shapes above, and teams of unequal sizes over many seeds: a swap between a team of
// three and one of two, or a member alone, weighs each side differently. And structures
// that teams of three seldom fill: there a swap may give up a position the team holds no
// more of than the structure asks for, when it brings one the team lacks.
std::vector<Shape> LocalOptimumShapes() {
    std::vector<Shape> shapes(std::begin(Shapes), std::end(Shapes));
    const std::vector<std::string> asked = {"Manager", "Clerk", "Tester"};
    const std::vector<std::string> drivers = {"Manager", "Driver", "Driver"};
    for (unsigned seed = 20; seed < 40; ++seed) {
        shapes.push_back({"eleven in four teams of three", 11, 4, 3, 0, {}, seed});
        shapes.push_back({"five in three teams of two", 5, 3, 2, 0, {}, seed});
        shapes.push_back({"nine in three teams of three, three asked", 9, 3, 3, 0, asked, seed});
        shapes.push_back(
            {"twelve in four teams of three, two drivers", 12, 4, 3, 0, drivers, seed});
    }
    return shapes;
}

TEST(ImproveTeams, StopsWhereNoSwapHelps) {
    for (const Shape& shape : LocalOptimumShapes()) {
        SCOPED_TRACE(std::string(shape.name) + ", seed " + std::to_string(shape.seed));
        SimulationInput teams = RandomTeams(shape);
        const double greedy = ExpectedSum(teams);
        ASSERT_TRUE(ImproveTeams(teams, shape.structure, {}).Finished);
        const double best = ExpectedSum(teams);
        EXPECT_GE(best, greedy);
        const std::vector<int> filled = Filled(teams, shape.structure);
        TeamGrid& grid = teams.Teams.TeamGrid;
        for (int t = 0; t < grid.Teams(); ++t)
            for (int s = 0; s < grid.Slots(); ++s)
                for (int u = t + 1; u < grid.Teams(); ++u)
                    for (int v = 0; v < grid.Slots(); ++v) {
                        if (!grid.At(t, s).Occupied() || !grid.At(u, v).Occupied() ||
                            !grid.Recommended(t, s) || !grid.Recommended(u, v))
                            continue;
                        std::swap(grid.At(t, s), grid.At(u, v));
                        const std::vector<int> after = Filled(teams, shape.structure);
                        if (after[t] >= filled[t] && after[u] >= filled[u]) {
                            EXPECT_LE(ExpectedSum(teams), best + 1e-6 * std::abs(best))
                                << "swap of team " << t << " slot " << s << " with team " << u
                                << " slot " << v;
                        }
                        std::swap(grid.At(t, s), grid.At(u, v));
                    }
    }
}

// Where chance scores below zero, the told gain still rises with the points: measured
// against the baseline's size, not as a ratio that a negative baseline turns round.
TEST(ImproveTeams, TheToldGainRisesWhenChanceScoresBelowZero) {
    SimulationInput teams = RandomTeams({"", 24, 6, 4, 0, {}, 12});
    for (auto& row : teams.Averages)
        for (auto& level : row)
            level = static_cast<std::int16_t>(-std::abs(level) - 1);
    const auto sour = [](ProfileRecord& person) {
        for (auto& level : person.CompatLevels)
            level = static_cast<std::int16_t>(level - 4);
    };
    for (ProfileRecord& person : teams.BaselinePool)
        sour(person);
    for (int t = 0; t < 6; ++t)
        for (int s = 0; s < 4; ++s)
            sour(teams.Teams.TeamGrid.At(t, s));
    ASSERT_LT(*ExpectedBaseline(teams), 0);
    const double before = ExpectedSum(teams);
    const Improvement result = ImproveTeams(teams, {}, {});
    ASSERT_GT(result.Swaps, 0);
    EXPECT_GT(ExpectedSum(teams), before);
    EXPECT_GT(*result.GainAfter, *result.GainBefore);
}

TEST(ImproveTeams, StopsWhenAskedOrOutOfTime) {
    const Shape shape{"", 60, 12, 5, 0, {}, 11};
    SimulationInput teams = RandomTeams(shape);
    const std::vector<std::string> before = Labels(teams);
    std::atomic<bool> stop{true};
    const Improvement stopped = ImproveTeams(teams, {}, {DefaultImproveBudget, &stop});
    EXPECT_FALSE(stopped.Finished);
    EXPECT_EQ(stopped.Swaps, 0);
    EXPECT_EQ(Labels(teams), before);
    const Improvement late = ImproveTeams(teams, {}, {std::chrono::milliseconds(0)});
    EXPECT_FALSE(late.Finished);
    EXPECT_EQ(Labels(teams), before);
}

TEST(ImprovementMessage, TellsTheGainOnce) {
    struct Case {
        std::optional<double> before, after;
        int swaps;
        const char* text;
    };
    const Case cases[] = {
        {12.4, 18.6, 5, "Improved the expected gain from +12% to +19%."},
        {-20.5, -3.2, 2, "Improved the expected gain from -21% to -3%."},
        {12.2, 12.4, 1, "Improved the expected gain from +12.2% to +12.4%."},
        {std::nullopt, std::nullopt, 3, "Improved the expected gain from INFINITE% to INFINITE%."},
        {7.0, 7.0, 0, "No swap of people between teams raises the expected gain of +7%."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImprovementMessage({c.before, c.after, c.swaps, true}), c.text);
}

} // namespace
} // namespace qc
