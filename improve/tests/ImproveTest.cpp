#include "improve/Improve.h"
#include "simulator/Expected.h"

#include "support/RandomTeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace qc {
namespace {

using test::RandomTeams;
using Shape = test::TeamsShape;

// Enough work for the search to go well past its first local optimum on these pools, and
// little enough for a sanitized build.
ImproveLimits Work(std::uint64_t steps = 100'000) {
    ImproveLimits limits;
    limits.Budget = std::chrono::minutes(10);
    limits.Work = steps;
    return limits;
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

// Pools for the annealing's two walks, with work enough for many epochs: teams few enough
// for each walk to anneal them whole, and enough to be dealt to the walks in halves anew in
// each epoch.
const Shape ManyTeams{"eighteen teams of three, a structure, people by hand and waiting",
                      54,
                      18,
                      3,
                      4,
                      {"Manager", "Clerk"},
                      9};
const Shape HalvedTeams{
    "sixty-four teams of three, dealt in halves", 192, 64, 3, 4, {"Manager", "Clerk"}, 10};
const Shape WalkShapes[] = {ManyTeams, HalvedTeams};
constexpr std::uint64_t WalkWork = 1'000'000;

TEST(ImproveTeams, KeepsEveryRuleAndNeverLowersTheSum) {
    std::vector<std::pair<Shape, ImproveLimits>> cases;
    for (const Shape& shape : Shapes)
        cases.emplace_back(shape, Work());
    for (const Shape& shape : WalkShapes)
        cases.emplace_back(shape, Work(WalkWork));
    for (const auto& [shape, limits] : cases) {
        SCOPED_TRACE(shape.name);
        const SimulationInput before = RandomTeams(shape);
        SimulationInput improved = before;
        const Improvement result = ImproveTeams(improved, shape.structure, limits);
        ASSERT_TRUE(result.Finished());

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
        // People in play but unplaced may have taken places, and those they replaced left:
        // everyone placed is in play, each once.
        std::vector<std::string> inPlay;
        for (const ProfileRecord& person : before.BaselinePool)
            inPlay.push_back(PersonLabel(person));
        std::vector<std::string> labelsAfter = Labels(improved);
        std::erase(labelsAfter, "");
        for (const std::string& label : labelsAfter) {
            const auto found = std::ranges::find(inPlay, label);
            ASSERT_NE(found, inPlay.end()) << label << " is placed twice or was not in play";
            inPlay.erase(found);
        }
        int cameIn = 0;
        std::vector<std::string> labelsBefore = Labels(before);
        for (const std::string& label : labelsAfter)
            cameIn += std::ranges::find(labelsBefore, label) == labelsBefore.end();
        EXPECT_EQ(cameIn, result.BroughtIn);

        const std::vector<int> filledBefore = Filled(before, shape.structure);
        const std::vector<int> filledAfter = Filled(improved, shape.structure);
        for (std::size_t t = 0; t < filledBefore.size(); ++t)
            EXPECT_GE(filledAfter[t], filledBefore[t]) << "structure of team " << t;

        const double sumBefore = ExpectedSum(before);
        const double sumAfter = ExpectedSum(improved);
        if (result.Moved > 0) {
            EXPECT_GT(sumAfter, sumBefore);
            EXPECT_GT(*result.GainAfter, *result.GainBefore);
        } else {
            EXPECT_EQ(Labels(improved), Labels(before));
        }
        EXPECT_DOUBLE_EQ(*result.GainBefore, *ExpectedGain(before));
        EXPECT_DOUBLE_EQ(*result.GainAfter, *ExpectedGain(improved));

        SimulationInput again = before;
        const Improvement second = ImproveTeams(again, shape.structure, limits);
        EXPECT_EQ(Labels(again), Labels(improved)) << "the same input gives the same teams";
        EXPECT_EQ(second.Moved, result.Moved);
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
        ASSERT_TRUE(ImproveTeams(teams, shape.structure, Work()).Finished());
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
        // Nor does bringing in someone in play but left unplaced.
        std::vector<ProfileRecord> unplaced = teams.BaselinePool;
        for (int t = 0; t < grid.Teams(); ++t)
            for (int s = 0; s < grid.Slots(); ++s)
                if (auto it = std::ranges::find(unplaced, grid.At(t, s)); it != unplaced.end())
                    unplaced.erase(it);
        for (int t = 0; t < grid.Teams(); ++t)
            for (int s = 0; s < grid.Slots(); ++s)
                for (ProfileRecord& waiting : unplaced) {
                    if (!grid.At(t, s).Occupied() || !grid.Recommended(t, s))
                        continue;
                    std::swap(grid.At(t, s), waiting);
                    if (Filled(teams, shape.structure)[t] >= filled[t]) {
                        EXPECT_LE(ExpectedSum(teams), best + 1e-6 * std::abs(best))
                            << "bringing in " << PersonLabel(grid.At(t, s)) << " at team " << t
                            << " slot " << s;
                    }
                    std::swap(grid.At(t, s), waiting);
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
    const Improvement result = ImproveTeams(teams, {}, Work());
    ASSERT_GT(result.Moved, 0);
    EXPECT_GT(ExpectedSum(teams), before);
    EXPECT_GT(*result.GainAfter, *result.GainBefore);
}

TEST(ImproveTeams, StopsWhenAskedOrOutOfTime) {
    const Shape shape{"", 60, 12, 5, 0, {}, 11};
    SimulationInput teams = RandomTeams(shape);
    const std::vector<std::string> before = Labels(teams);
    std::atomic<bool> stop{true};
    const Improvement stopped = ImproveTeams(teams, {}, {DefaultImproveBudget, &stop});
    EXPECT_EQ(stopped.End, ImproveEnd::Stopped);
    EXPECT_EQ(stopped.Moved, 0);
    EXPECT_EQ(Labels(teams), before);
    const Improvement late = ImproveTeams(teams, {}, {std::chrono::milliseconds(0)});
    EXPECT_EQ(late.End, ImproveEnd::OutOfTime);
    EXPECT_EQ(Labels(teams), before);
    EXPECT_EQ(ImprovementMessage(late).find("No swap"), std::string::npos)
        << "a search cut short does not say that no swap helps";
}

// The budget counts from the call: preparing the search (every person's terms, on a pool
// of thousands not nothing) comes out of it. The clock here stands still but where the
// first progress report, sent while the search is prepared, moves it on by the whole
// budget: then no time is left for the search. Counted from the end of the preparation,
// the budget would let the search run to the end of its work, as it does where the clock
// stands still throughout.
TEST(ImproveTeams, TheBudgetCountsFromTheCallPreparationIncluded) {
    for (const bool preparationTakesTheBudget : {true, false}) {
        SCOPED_TRACE(preparationTakesTheBudget ? "preparation takes the budget" : "no time passes");
        SimulationInput teams = RandomTeams(ManyTeams);
        const std::vector<std::string> before = Labels(teams);
        ImproveLimits limits = Work();
        std::atomic<std::chrono::steady_clock::rep> ticks{0};
        limits.Now = [&] {
            return std::chrono::steady_clock::time_point(
                std::chrono::steady_clock::duration(ticks));
        };
        std::atomic<int> reports{0};
        std::optional<ImproveProgress> first;
        limits.Progress = [&](const ImproveProgress& progress) {
            if (reports++ > 0)
                return;
            first = progress;
            if (preparationTakesTheBudget)
                ticks += std::chrono::steady_clock::duration(limits.Budget).count();
        };
        const Improvement result = ImproveTeams(teams, ManyTeams.structure, limits);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->Left, limits.Budget);
        EXPECT_EQ(first->BestGain, result.GainBefore);
        if (preparationTakesTheBudget) {
            EXPECT_EQ(result.End, ImproveEnd::OutOfTime);
            EXPECT_EQ(result.Moved, 0);
            EXPECT_EQ(Labels(teams), before);
        } else {
            EXPECT_TRUE(result.Finished());
            EXPECT_GT(result.Moved, 0);
        }
    }
}

// A stop asked while the search runs on two threads ends it soon, with teams that keep
// every rule and a sum no lower than the start's.
TEST(ImproveTeams, AStopDuringTheSearchEndsItWithTheBestTeamsFound) {
    const SimulationInput start = RandomTeams(ManyTeams);
    SimulationInput improved = start;
    std::atomic<bool> stop{false};
    ImproveLimits limits = Work(std::uint64_t{1} << 50);
    limits.Budget = std::chrono::seconds(20);
    limits.Stop = &stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop = true;
    });
    const auto began = std::chrono::steady_clock::now();
    const Improvement result = ImproveTeams(improved, ManyTeams.structure, limits);
    // Long before the budget: the stop, not the clock, ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - began, limits.Budget / 2);
    EXPECT_EQ(result.End, ImproveEnd::Stopped);
    EXPECT_GE(ExpectedSum(improved), ExpectedSum(start));
    const std::vector<int> filledBefore = Filled(start, ManyTeams.structure);
    const std::vector<int> filledAfter = Filled(improved, ManyTeams.structure);
    for (std::size_t t = 0; t < filledBefore.size(); ++t)
        EXPECT_GE(filledAfter[t], filledBefore[t]) << "structure of team " << t;
}

// An exception from the progress report, while the search runs on two threads, comes out
// of the call rather than leaving the second thread waiting for ever.
TEST(ImproveTeams, AFailingProgressReportEndsTheSearchWithItsException) {
    SimulationInput teams = RandomTeams(ManyTeams);
    ImproveLimits limits = Work(std::uint64_t{1} << 50);
    limits.Budget = std::chrono::seconds(20);
    int reports = 0;
    limits.Progress = [&](const ImproveProgress&) {
        // The first comes while the search is prepared, the second as it starts: the
        // fourth is well into the annealing, the reports a tenth of a second apart.
        if (++reports == 4)
            throw std::runtime_error("the window went away");
    };
    EXPECT_THROW(ImproveTeams(teams, ManyTeams.structure, limits), std::runtime_error);
}

// The best sum over every allowed placement: each place the recommendation filled given
// to each person who may take it (those it placed, and those in play left unplaced), the
// structure's places of no team fewer than before. Written plainly, for small pools.
double BestByEnumeration(const SimulationInput& start, const std::vector<std::string>& structure) {
    SimulationInput teams = start;
    TeamGrid& grid = teams.Teams.TeamGrid;
    std::vector<std::pair<int, int>> places;
    std::vector<ProfileRecord> people = start.BaselinePool;
    for (int t = 0; t < grid.Teams(); ++t)
        for (int s = 0; s < grid.Slots(); ++s)
            if (grid.At(t, s).Occupied()) {
                if (grid.Recommended(t, s))
                    places.emplace_back(t, s);
                else
                    people.erase(std::ranges::find(people, grid.At(t, s)));
            }
    const std::vector<int> filled = Filled(start, structure);
    std::vector<bool> used(people.size(), false);
    double best = -std::numeric_limits<double>::infinity();
    const std::function<void(std::size_t)> place = [&](std::size_t k) {
        if (k == places.size()) {
            const std::vector<int> now = Filled(teams, structure);
            for (std::size_t t = 0; t < now.size(); ++t)
                if (now[t] < filled[t])
                    return;
            best = std::max(best, ExpectedSum(teams));
            return;
        }
        for (std::size_t p = 0; p < people.size(); ++p)
            if (!used[p]) {
                used[p] = true;
                grid.At(places[k].first, places[k].second) = people[p];
                place(k + 1);
                used[p] = false;
            }
    };
    place(0);
    return best;
}

TEST(ImproveTeams, ProvesTheBestTeamsWhereFewCanMove) {
    const Shape shapes[] = {
        {"five in two teams of three, three waiting", 5, 2, 3, 0, {}, 31},
        {"teams of two, one of each placed by hand", 6, 3, 2, 2, {}, 32},
        {"the best team of four from seven", 4, 1, 4, 0, {}, 33},
        {"a manager asked in each team", 5, 2, 3, 0, {"Manager"}, 34},
        {"everyone placed by hand", 4, 2, 2, 1, {}, 35},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const SimulationInput start = RandomTeams(shape);
        SimulationInput improved = start;
        const Improvement result = ImproveTeams(improved, shape.structure, Work());
        EXPECT_EQ(result.End, ImproveEnd::Proven);
        EXPECT_NE(ImprovementMessage(result).find("best teams possible"), std::string::npos);
        const double best = BestByEnumeration(start, shape.structure);
        EXPECT_NEAR(ExpectedSum(improved), best, 1e-9 * std::abs(best));
        EXPECT_GE(ExpectedSum(improved), ExpectedSum(start));
    }
}

// The exact search looks at the clock and the stop request as it weighs the placements:
// cut short, it proves nothing, says so, and leaves teams no worse than the start. The
// clock here moves on a millisecond at each reading, so the search reads it as often on
// every run; its last reading, which the exact search makes after the descent's, is where
// the time runs out or the stop is asked.
TEST(ImproveTeams, AnExactSearchCutShortProvesNothing) {
    const Shape shape{"twelve in three teams of four, three waiting", 12, 3, 4, 0, {}, 36};
    const SimulationInput start = RandomTeams(shape);
    std::atomic<long long> reads{0};
    std::atomic<long long> stopAt{-1};
    std::atomic<bool> stop{false};
    ImproveLimits limits = Work();
    limits.Stop = &stop;
    limits.Now = [&] {
        const long long tick = reads++;
        if (tick == stopAt)
            stop = true;
        return std::chrono::steady_clock::time_point(std::chrono::milliseconds(tick));
    };
    SimulationInput proven = start;
    ASSERT_EQ(ImproveTeams(proven, shape.structure, limits).End, ImproveEnd::Proven);
    const long long last = reads - 1;

    struct Case {
        const char* name;
        bool stopAsked;
        ImproveEnd end;
        const char* told;
    };
    const Case cases[] = {
        {"the time runs out", false, ImproveEnd::OutOfTime, "The time ran out"},
        {"a stop is asked", true, ImproveEnd::Stopped, "The search was stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reads = 0;
        stop = false;
        stopAt = c.stopAsked ? last : -1;
        ImproveLimits cut = limits;
        if (!c.stopAsked)
            cut.Budget = std::chrono::milliseconds(last);
        SimulationInput teams = start;
        const Improvement result = ImproveTeams(teams, shape.structure, cut);
        EXPECT_EQ(result.End, c.end);
        EXPECT_NE(ImprovementMessage(result).find(c.told), std::string::npos);
        EXPECT_GE(ExpectedSum(teams), ExpectedSum(start));
        EXPECT_LE(ExpectedSum(teams), ExpectedSum(proven) + 1e-9 * std::abs(ExpectedSum(proven)));
    }
}

// A tiny budget on a large pool ends the search early, says so, and still never lowers
// the sum; the same work gives the same teams.
TEST(ImproveTeams, ATinyBudgetEndsEarlyAndTheSameWorkGivesTheSameTeams) {
    const SimulationInput start = RandomTeams({"", 600, 120, 5, 0, {}, 13});
    SimulationInput hurried = start;
    ImproveLimits limits;
    limits.Budget = std::chrono::milliseconds(1);
    const Improvement result = ImproveTeams(hurried, {}, limits);
    EXPECT_EQ(result.End, ImproveEnd::OutOfTime);
    EXPECT_NE(ImprovementMessage(result).find("The time ran out"), std::string::npos);
    EXPECT_GE(ExpectedSum(hurried), ExpectedSum(start));

    // Work enough to go past the first local optimum of a smaller pool.
    const SimulationInput smaller = RandomTeams({"", 120, 24, 5, 0, {}, 14});
    SimulationInput once = smaller;
    SimulationInput twice = smaller;
    const Improvement first = ImproveTeams(once, {}, Work(300'000));
    const Improvement second = ImproveTeams(twice, {}, Work(300'000));
    EXPECT_EQ(first.End, ImproveEnd::Searched);
    EXPECT_EQ(second.Moved, first.Moved);
    EXPECT_EQ(Labels(once), Labels(twice));
    EXPECT_GT(ExpectedSum(once), ExpectedSum(smaller));
}

// The search's two walks run side by side where they can; the teams are the same on one
// thread, as on a machine of one core.
TEST(ImproveTeams, TheTeamsDoNotDependOnTheThreads) {
    for (const Shape& shape : WalkShapes) {
        SCOPED_TRACE(shape.name);
        const SimulationInput start = RandomTeams(shape);
        std::vector<std::vector<std::string>> teams;
        for (const int threads : {1, 2}) {
            SimulationInput improved = start;
            ImproveLimits limits = Work(WalkWork);
            limits.Threads = threads;
            const Improvement result = ImproveTeams(improved, shape.structure, limits);
            EXPECT_EQ(result.End, ImproveEnd::Searched);
            EXPECT_GT(result.Moved, 0);
            teams.push_back(Labels(improved));
        }
        EXPECT_EQ(teams[0], teams[1]);
    }
}

TEST(ImprovementMessage, TellsTheGainOnceAndHowTheSearchEnded) {
    struct Case {
        std::optional<double> before, after;
        int moved, broughtIn;
        ImproveEnd end;
        const char* text;
    };
    const Case cases[] = {
        {12.4, 18.6, 5, 0, ImproveEnd::Searched,
         "Improved the expected gain from +12% to +19%. The search did all its work; better "
         "teams may exist."},
        {-20.5, -3.2, 2, 0, ImproveEnd::Proven,
         "Improved the expected gain from -21% to -3%. These are the best teams possible "
         "under the rules."},
        {12.2, 12.4, 1, 1, ImproveEnd::OutOfTime,
         "Improved the expected gain from +12.2% to +12.4%. One person included but not "
         "placed took a place. The time ran out before the search finished; better teams may "
         "exist."},
        {std::nullopt, std::nullopt, 3, 2, ImproveEnd::Stopped,
         "Improved the expected gain from INFINITE% to INFINITE%. 2 people included but not "
         "placed took places. The search was stopped before it finished; better teams may "
         "exist."},
        {7.0, 7.0, 0, 0, ImproveEnd::Proven,
         "No swap of people between teams raises the expected gain of +7%. These are the "
         "best teams possible under the rules."},
        {7.0, 7.0, 0, 0, ImproveEnd::OutOfTime,
         "No better teams were found; the expected gain stays +7%. The time ran out before "
         "the search finished; better teams may exist."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImprovementMessage({c.before, c.after, c.moved, c.broughtIn, c.end}), c.text);
}

} // namespace
} // namespace qc
