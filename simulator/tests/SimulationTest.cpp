#include "simulator/Simulation.h"

#include "simulator/Expected.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace qc {
namespace {

TEST(GainPercent, AgainstTheBaseline) {
    struct Case {
        std::int64_t points;
        std::int64_t baseline;
        const char* text;
    };
    const Case cases[] = {
        {150, 100, "+50"}, {100, 100, "0"},    {45, 100, "-55"},   {-30, 100, "-130"},
        {1, 8, "-88"},     {0, 0, "INFINITE"}, {-30, -10, "-200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GainText(GainPercent(c.points, c.baseline)), c.text)
            << c.points << " against " << c.baseline;
}

TEST(GainPercent, BelowTheBaselineIsALossWhateverTheSigns) {
    struct Case {
        std::int64_t points;
        std::int64_t baseline;
        const char* text;
    };
    const Case cases[] = {
        {-420, -184, "-128"},   // 2.28 times the baseline, further below zero
        {-100, -184, "+46"},    // nearer zero than chance
        {-6996, -184, "-3702"}, // far below
        {-2784, -2832, "+2"},   // a little above
        {-184, -184, "0"},      // as chance
        {0, -184, "+100"},      // nothing lost where chance loses
        {150, 100, "+50"},      // a positive baseline is as before
        {45, 100, "-55"},
        // Points and baseline of opposite signs: 100 x (points - baseline) / |baseline|.
        {3000, -184, "+1730"},   // far above a negative baseline: a gain
        {-3348, 1889, "-277"},   // below zero against a positive baseline: a loss, never INFINITE
        {-30, 100, "-130"},      // just below zero
        {-1, 8, "-113"},         // -112.5: halves away from zero, as the others
        {1, -8, "+113"},         // +112.5
        {-1, 2'000'000, "-100"}, // a hair below zero against a large baseline
        {0, 0, "INFINITE"},      // only a baseline of 0 leaves the gain unstated
        {10, 0, "INFINITE"},
        {-5, 0, "INFINITE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GainText(GainPercent(c.points, c.baseline)), c.text)
            << c.points << " against " << c.baseline;
}

// An expected gain to a tenth, as the board, the improvement's progress and its message
// show it: a sign only above zero, and no "-0.0" for a loss that rounds to nothing.
TEST(GainTenths, ShowsATenthWithItsSign) {
    const std::pair<std::optional<double>, const char*> cases[] = {
        {12.34, "+12.3%"},
        {0.0, "0.0%"},
        {-4.46, "-4.5%"},
        {-0.04, "0.0%"},
        {0.05, "+0.1%"},
        {99.96, "+100.0%"},
        {std::nullopt, "INFINITE%"},
    };
    for (const auto& [gain, text] : cases)
        EXPECT_EQ(GainTenths(gain), text) << gain.value_or(-1);
}

// A team is below chance where its gain shows below zero: a loss that rounds to "0.0%" is
// not marked, one that shows as "-0.1%" is, and a gain that cannot be stated is not.
TEST(BelowChance, IsWhatShowsBelowZero) {
    const std::pair<std::optional<double>, bool> cases[] = {
        {-12.3, true}, {-0.05, true},  {-0.04, false},        {0.0, false},
        {0.04, false}, {250.0, false}, {std::nullopt, false},
    };
    for (const auto& [gain, below] : cases)
        EXPECT_EQ(BelowChance(gain), below) << gain.value_or(-1);
}

TEST(BaselineAverageOf, RoundsDown) {
    struct Case {
        std::int64_t total;
        std::int64_t seated;
        std::int64_t average;
    };
    const Case cases[] = {
        {-3000, 2, -2}, {3000, 2, 1}, {-2000, 2, -1}, {2999, 3, 0}, {-1, 7, -1}, {0, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaselineAverageOf(c.total, c.seated), c.average) << c.total << " / " << c.seated;
}

const char* const ReportHeader = "Last Name, First Name (Position)\tQuorumcraft Points\t\tBaseline "
                                 "Points\t\tGains/Loss for Your Recommendation\r\n\r\n\r\n";

TEST(SimulationReport, TwoTeamsOfTwoWithAnEmptySlot) {
    SimulationInput input;
    input.Teams.TeamCount = 2;
    input.Teams.TeamSize = 2;
    ASSERT_TRUE(input.Teams.TeamGrid.Reset(2, 2));
    input.Teams.TeamGrid.At(0, 0) = test::Person("Smith", "Anna", "Clerk");
    input.Teams.TeamGrid.At(0, 1) = test::Person("Jones", "Bob");
    input.Teams.TeamGrid.At(1, 0) = test::Person("Brown", "Carl", "Manager");
    SimulationResult result;
    result.Ending = SimulationResult::Outcome::Completed;
    result.BaselineAverage = 430;
    result.MemberPoints = {{512, 380}, {430, 0}};
    EXPECT_EQ(SimulationReport(input, result),
              std::string(ReportHeader) +
                  "Team 1\r\n\r\n"
                  "Smith, Anna (Clerk)\r\n\t\t\t\t512\t\t\t430\t\t\t+19%\r\n"
                  "Jones, Bob\r\n\t\t\t\t380\t\t\t430\t\t\t-12%\r\n\r\n"
                  "Average Gains/Loss for This Team: +4%\r\n\r\n\r\n"
                  "Team 2\r\n\r\n"
                  "Brown, Carl (Manager)\r\n\t\t\t\t430\t\t\t430\t\t\t0%\r\n"
                  "NONE\r\n\r\n"
                  "Average Gains/Loss for This Team: 0%\r\n\r\n\r\n"
                  "Average Gains/Loss for All Your Teams: +2%");
}

TEST(SimulationReport, Shapes) {
    struct Case {
        const char* name;
        int teams;
        int size;
        std::vector<std::vector<std::int64_t>> points; // [team][slot], -1 for an empty slot
        std::int64_t baseline;
        std::string body; // after the header
    };
    const Case cases[] = {
        {"best employee: one team of one",
         1,
         1,
         {{230}},
         200,
         "P0\r\n\t\t\t\t230\t\t\t200\t\t\t+15%"},
        {"one team of four with an empty slot",
         1,
         4,
         {{100, -1, 50, 90}},
         100,
         "P0\r\n\t\t\t\t100\t\t\t100\t\t\t0%\r\n"
         "NONE\r\n"
         "P2\r\n\t\t\t\t50\t\t\t100\t\t\t-50%\r\n"
         "P3\r\n\t\t\t\t90\t\t\t100\t\t\t-10%\r\n\r\n"
         "Average Gains/Loss for This Team: -20%"},
        {"three teams of one",
         3,
         1,
         {{10}, {20}, {-1}},
         10,
         "Team 1\r\n\r\nP0\r\n\t\t\t\t10\t\t\t10\t\t\t0%\r\n\r\n\r\n"
         "Team 2\r\n\r\nP1\r\n\t\t\t\t20\t\t\t10\t\t\t+100%\r\n\r\n\r\n"
         "Team 3\r\n\r\nNONE"},
        // A member below zero against a positive baseline counts as the loss it is.
        {"a member below zero",
         2,
         2,
         {{-40, 60}, {-1, 45}},
         50,
         "Team 1\r\n\r\n"
         "P0\r\n\t\t\t\t-40\t\t\t50\t\t\t-180%\r\n"
         "P1\r\n\t\t\t\t60\t\t\t50\t\t\t+20%\r\n\r\n"
         "Average Gains/Loss for This Team: -80%\r\n\r\n\r\n"
         "Team 2\r\n\r\n"
         "NONE\r\n"
         "P3\r\n\t\t\t\t45\t\t\t50\t\t\t-10%\r\n\r\n"
         "Average Gains/Loss for This Team: -10%\r\n\r\n\r\n"
         "Average Gains/Loss for All Your Teams: -57%"},
        // Chance scores below zero: those below the baseline lose, those above it gain.
        {"a negative baseline",
         2,
         2,
         {{-420, -100}, {-184, 3000}},
         -184,
         "Team 1\r\n\r\n"
         "P0\r\n\t\t\t\t-420\t\t\t-184\t\t\t-128%\r\n"
         "P1\r\n\t\t\t\t-100\t\t\t-184\t\t\t+46%\r\n\r\n"
         "Average Gains/Loss for This Team: -41%\r\n\r\n\r\n"
         "Team 2\r\n\r\n"
         "P2\r\n\t\t\t\t-184\t\t\t-184\t\t\t0%\r\n"
         "P3\r\n\t\t\t\t3000\t\t\t-184\t\t\t+1730%\r\n\r\n"
         "Average Gains/Loss for This Team: +865%\r\n\r\n\r\n"
         "Average Gains/Loss for All Your Teams: +412%"},
    };
    for (const Case& c : cases) {
        SimulationInput input;
        input.Teams.TeamCount = static_cast<std::int16_t>(c.teams);
        input.Teams.TeamSize = static_cast<std::int16_t>(c.size);
        ASSERT_TRUE(input.Teams.TeamGrid.Reset(c.teams, c.size));
        SimulationResult result;
        result.Ending = SimulationResult::Outcome::Completed;
        result.BaselineAverage = c.baseline;
        result.MemberPoints = c.points;
        for (int t = 0; t < c.teams; ++t)
            for (int s = 0; s < c.size; ++s)
                if (c.points[t][s] != -1)
                    input.Teams.TeamGrid.At(t, s) =
                        test::Person("P" + std::to_string(t * c.size + s));
        EXPECT_EQ(SimulationReport(input, result), ReportHeader + c.body) << c.name;
    }
}

// Twenty attributes A0..A19 with varied factors, all of them drawable.
AttributeTable VariedAttributes() {
    AttributeTable attributes;
    for (int a = 0; a < AttributeCount; ++a) {
        AttributeRecord& attribute = attributes[a];
        attribute.Name.Store("A" + std::to_string(a));
        attribute.GeneralImportance = static_cast<std::int16_t>(1 + a % 3);
        attribute.InterpersonalRelevance = static_cast<std::int16_t>(1 + a % 2);
        attribute.RelevanceBySelf = static_cast<std::int16_t>(1 + a % 4);
        attribute.Occurrence = static_cast<std::int16_t>(1 + a % 5 % 3);
    }
    return attributes;
}

// `people` people P0, P1, ... with varied levels, all in the baseline pool; the first
// `slots.size()` of them placed in the listed slots of a `teams` x `size` grid. Positions
// cycle through Clerk, Manager and Tester; Tester's row is past the averages' table.
SimulationInput Varied(int people, int teams, int size,
                       const std::vector<std::pair<int, int>>& slots) {
    SimulationInput input;
    input.Attributes = VariedAttributes();
    input.Teams.TeamCount = static_cast<std::int16_t>(teams);
    input.Teams.TeamSize = static_cast<std::int16_t>(size);
    EXPECT_TRUE(input.Teams.TeamGrid.Reset(teams, size));
    const char* positions[] = {"Clerk", "Manager", "Tester"};
    input.PositionList.resize(3);
    for (int j = 0; j < 3; ++j)
        input.PositionList[j].Store(positions[j]);
    input.Averages.assign(2, {});
    for (int a = 0; a < AttributeCount; ++a) {
        input.Averages[0][a] = static_cast<std::int16_t>(a % 7 - 2);
        input.Averages[1][a] = static_cast<std::int16_t>(3 - a % 5);
    }
    for (int k = 0; k < people; ++k) {
        ProfileRecord person = test::Person("P" + std::to_string(k), "", positions[k % 3]);
        for (int a = 0; a < AttributeCount; ++a) {
            person.OwnLevels[a] = static_cast<std::int16_t>((3 * a + 5 * k + a * k) % 4);
            person.CompatLevels[a] = static_cast<std::int16_t>((a * k + 2 * a + k) % 7 - 3);
        }
        input.BaselinePool.push_back(person);
    }
    for (std::size_t k = 0; k < slots.size(); ++k)
        input.Teams.TeamGrid.At(slots[k].first, slots[k].second) = input.BaselinePool[k];
    return input;
}

// Every slot of the grid in team-then-slot order, as many as there are people.
std::vector<std::pair<int, int>> InOrder(int people, int teams, int size) {
    std::vector<std::pair<int, int>> slots;
    for (int k = 0; k < std::min(people, teams * size); ++k)
        slots.emplace_back(k / size, k % size);
    return slots;
}

// The team's occupied slots.
std::vector<int> Occupied(const SimulationInput& input, int team) {
    std::vector<int> slots;
    for (int s = 0; s < input.Teams.TeamSize; ++s)
        if (input.Teams.TeamGrid.At(team, s).Occupied())
            slots.push_back(s);
    return slots;
}

// A run over `threads` threads; when it completes it has taken every progress step but the
// last, which is the window's.
SimulationResult Played(const SimulationInput& input, std::uint64_t seed, unsigned threads = 2) {
    SimulationControl control;
    SimulationResult result = RunSimulation(input, seed, control, threads);
    int placed = 0;
    for (int t = 0; t < input.Teams.TeamCount; ++t)
        placed += static_cast<int>(Occupied(input, t).size());
    const auto seated = static_cast<std::uint64_t>(std::min<int>(
        static_cast<int>(input.BaselinePool.size()), input.Teams.TeamCount * input.Teams.TeamSize));
    EXPECT_EQ(ProgressMaximum(input),
              (IterationCount * seated + static_cast<std::uint64_t>(placed)) * EventsPerMember + 2);
    if (result.Ending == SimulationResult::Outcome::Completed) {
        EXPECT_EQ(control.Steps.load(), ProgressMaximum(input) - 1);
    }
    return result;
}

TEST(RunSimulation, LogFollowsTheGrid) {
    struct Case {
        const char* name;
        int teams;
        int size;
        std::vector<std::pair<int, int>> slots;
        bool endsWithBreak;
    };
    const Case cases[] = {
        {"a member alone", 1, 1, {{0, 0}}, false},
        {"two in a team of two", 1, 2, {{0, 0}, {0, 1}}, false},
        // The partner is never the empty slot between them; the last slot is empty.
        {"a team with empty slots", 1, 4, {{0, 0}, {0, 2}}, true},
        {"a pair and one alone", 2, 2, {{0, 0}, {0, 1}, {1, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimulationInput input =
            Varied(static_cast<int>(c.slots.size()), c.teams, c.size, c.slots);
        const SimulationResult result = Played(input, 17);
        ASSERT_EQ(result.Ending, SimulationResult::Outcome::Completed);
        ASSERT_EQ(result.Log.LineCount(), c.slots.size() * 1000);
        std::string joined;
        std::uint64_t i = 0;
        for (int t = 0; t < c.teams; ++t) {
            const std::vector<int> members = Occupied(input, t);
            for (int self : members) {
                const std::string label = PersonLabel(input.Teams.TeamGrid.At(t, self));
                int requirements = 1000;
                if (members.size() > 1) {
                    std::set<int> others(members.begin(), members.end());
                    others.erase(self);
                    std::set<std::string> partners;
                    for (int s : others)
                        partners.insert(PersonLabel(input.Teams.TeamGrid.At(t, s)));
                    for (int r = 0; r < 250; ++r, i += 2) {
                        const std::string onMember = result.Log.Line(input, i);
                        const std::string onPartner = result.Log.Line(input, i + 1);
                        const auto by = onMember.find(" effected on " + label + " by ");
                        ASSERT_NE(by, std::string::npos) << onMember;
                        const std::string name = onMember.substr(0, by);
                        const std::string partner = onMember.substr(by + label.size() + 17);
                        EXPECT_TRUE(partners.count(partner)) << onMember;
                        // Both directions of a round share its partner and attribute.
                        EXPECT_EQ(onPartner, name + " effected on " + partner + " by " + label);
                        joined += onMember + "\r\n" + onPartner + "\r\n";
                    }
                    requirements = 500;
                }
                for (int r = 0; r < requirements; ++r, ++i) {
                    const std::string line = result.Log.Line(input, i);
                    EXPECT_TRUE(line.starts_with("Attribute A") &&
                                line.ends_with(" required of " + label))
                        << line;
                    joined += line + "\r\n";
                }
            }
        }
        if (!c.endsWithBreak)
            joined.resize(joined.size() - 2);
        EXPECT_EQ(result.Log.Text(input), joined);
    }
}

// How often each attribute's name is drawn in the log.
std::map<std::string, int> AttributesDrawn(const SimulationInput& input, const EventLog& log) {
    std::map<std::string, int> drawn;
    for (std::uint64_t i = 0; i < log.LineCount(); ++i) {
        const std::string line = log.Line(input, i);
        drawn[line.substr(10, line.find(' ', 10) - 10)]++;
    }
    return drawn;
}

TEST(RunSimulation, UndefinedAttributesAreNeverDrawn) {
    SimulationInput input = Varied(3, 2, 2, {{0, 0}, {0, 1}, {1, 0}});
    for (int a = 15; a < AttributeCount; ++a)
        input.Attributes[a].Name.Store("UNDEFINED");
    input.Attributes[14].Name.Store("Undefined"); // not exactly the word: drawable
    const SimulationResult result = Played(input, 5);
    ASSERT_EQ(result.Ending, SimulationResult::Outcome::Completed);
    const auto drawn = AttributesDrawn(input, result.Log);
    EXPECT_EQ(drawn.count("UNDEFINED"), 0u);
    EXPECT_EQ(drawn.size(), 15u); // every other attribute, A0..A13 and "Undefined"
}

TEST(RunSimulation, ZeroFactorsScoreNothingButAreStillDrawn) {
    SimulationInput input = Varied(3, 2, 2, {{0, 0}, {0, 1}, {1, 0}});
    for (AttributeRecord& attribute : input.Attributes)
        attribute.Occurrence = 0;
    const SimulationResult result = Played(input, 8);
    ASSERT_EQ(result.Ending, SimulationResult::Outcome::Completed);
    EXPECT_EQ(result.BaselineAverage, 0);
    EXPECT_EQ(result.MemberPoints, (std::vector<std::vector<std::int64_t>>{{0, 0}, {0, 0}}));
    EXPECT_EQ(result.Log.LineCount(), 3000u);
    EXPECT_EQ(AttributesDrawn(input, result.Log).size(), 20u);
    // A baseline of 0: no gain can be stated.
    EXPECT_NE(SimulationReport(input, result).find("\t\t\tINFINITE%"), std::string::npos);
}

TEST(RunSimulation, EndsEarlyWithoutAttributesOrPeople) {
    SimulationInput undefined = Varied(3, 2, 2, {{0, 0}, {0, 1}, {1, 0}});
    for (AttributeRecord& attribute : undefined.Attributes)
        attribute.Name.Store("UNDEFINED");
    SimulationControl control;
    const SimulationResult none = RunSimulation(undefined, 1, control);
    EXPECT_EQ(none.Ending, SimulationResult::Outcome::NoDefinedAttribute);
    EXPECT_EQ(none.Log.LineCount(), 0u);

    // Nobody in the baseline pool: no baseline, but the members still play.
    SimulationInput empty = Varied(3, 2, 2, {{0, 0}, {0, 1}, {1, 0}});
    empty.BaselinePool.clear();
    const SimulationResult alone = Played(empty, 1);
    EXPECT_EQ(alone.Ending, SimulationResult::Outcome::Completed);
    EXPECT_FALSE(alone.BaselineAverage);
    EXPECT_EQ(alone.Log.LineCount(), 3000u);
}

TEST(RunSimulation, StopsPromptlyWhenAsked) {
    struct Case {
        const char* name;
        bool inBaseline; // else once the placements are done, in the member pass
    };
    for (const Case c :
         {Case{"during the placements", true}, Case{"during the member pass", false}}) {
        SCOPED_TRACE(c.name);
        // Long enough to be caught running in either part: 1,000 people in the placements
        // or the member pass of 10,000 slots.
        SimulationInput input = c.inBaseline ? Varied(1000, 200, 5, {})
                                             : Varied(10000, 2000, 5, InOrder(10000, 2000, 5));
        if (!c.inBaseline)
            input.BaselinePool.clear();
        SimulationControl control;
        std::chrono::steady_clock::time_point asked;
        std::jthread stopper([&] {
            const std::uint64_t when = c.inBaseline ? 1 : BaselineSteps(input) + 2000;
            while (control.Steps.load() < when)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            asked = std::chrono::steady_clock::now();
            control.StopRequested = true;
        });
        const SimulationResult result = RunSimulation(input, 3, control);
        const auto stopped = std::chrono::steady_clock::now();
        stopper.join();
        EXPECT_EQ(result.Ending, SimulationResult::Outcome::Stopped);
        EXPECT_LT(control.Steps.load(), ProgressMaximum(input) - 1);
        // A tenth of a second is the aim; the bound is loose for a busy machine and the
        // sanitizers, while a missed request would run on for minutes.
        EXPECT_LT(stopped - asked, std::chrono::seconds(1));
    }
}

TEST(RunSimulation, CountsThePlacementsStepsAsTheyArePlayed) {
    // One placement seats 4,000 people: the steps must come in while it is played, a few
    // people at a time, not once it is over. Stopped as soon as the first come in, the run
    // has counted at least one person's events and less than the whole placement's.
    const SimulationInput input = Varied(4000, 400, 10, {});
    const std::uint64_t placement = 4000u * EventsPerMember;
    ASSERT_EQ(BaselineSteps(input), IterationCount * placement);
    SimulationControl control;
    std::jthread stopper([&] {
        while (control.Steps.load() == 0)
            std::this_thread::yield();
        control.StopRequested = true;
    });
    const SimulationResult result = RunSimulation(input, 9, control, 1);
    stopper.join();
    EXPECT_EQ(result.Ending, SimulationResult::Outcome::Stopped);
    EXPECT_GE(control.Steps.load(), static_cast<std::uint64_t>(EventsPerMember));
    EXPECT_LT(control.Steps.load(), placement);
}

TEST(RunSimulation, TheSeedAloneDecidesTheRun) {
    // Nine in the pool for two teams of four, seven of them placed: the last slot is empty.
    const SimulationInput input = Varied(9, 2, 4, InOrder(7, 2, 4));
    const SimulationResult one = Played(input, 42, 1);
    const SimulationResult two = Played(input, 42, 2);
    ASSERT_EQ(one.Ending, SimulationResult::Outcome::Completed);
    EXPECT_EQ(one.BaselineAverage, two.BaselineAverage);
    EXPECT_EQ(one.MemberPoints, two.MemberPoints);
    EXPECT_EQ(SimulationReport(input, one), SimulationReport(input, two));
    EXPECT_EQ(one.Log.Text(input), two.Log.Text(input));
    EXPECT_NE(Played(input, 43).Log.Text(input), one.Log.Text(input));
}

// The mean and variance of a sum of independent draws.
struct Moments {
    double mean = 0;
    double variance = 0;

    // `times` draws, each uniformly one of `values`.
    void Add(const std::vector<double>& values, int times) {
        double sum = 0;
        double squares = 0;
        for (double v : values) {
            sum += v;
            squares += v * v;
        }
        const double m = sum / static_cast<double>(values.size());
        mean += times * m;
        variance += times * (squares / static_cast<double>(values.size()) - m * m);
    }
};

// The scores as the rules state them, worked out here from the levels and factors.
class Expected {
public:
    explicit Expected(const SimulationInput& input) : input_(input) {
        for (int a = 0; a < AttributeCount; ++a)
            if (input.Attributes[a].Name.Text() != "UNDEFINED")
                defined_.push_back(a);
    }

    // One seated person's 1000 events among `team`, the person being team[self]. With
    // `shared`, a round's partner and attribute serve both directions (the member pass);
    // without, each direction draws its own (the placements).
    Moments Member(const std::vector<const ProfileRecord*>& team, std::size_t self,
                   bool shared) const {
        Moments moments;
        const ProfileRecord& me = *team[self];
        std::vector<double> onMe, onPartner, rounds, required;
        for (int a : defined_)
            required.push_back(Required(me, a));
        if (team.size() == 1) {
            moments.Add(required, 1000);
            return moments;
        }
        for (std::size_t k = 0; k < team.size(); ++k) {
            if (k == self)
                continue;
            for (int a : defined_) {
                onMe.push_back(Acting(me, *team[k], a));
                onPartner.push_back(Acting(*team[k], me, a));
                rounds.push_back(onMe.back() + onPartner.back());
            }
        }
        if (shared) {
            moments.Add(rounds, 250);
        } else {
            moments.Add(onMe, 250);
            moments.Add(onPartner, 250);
        }
        moments.Add(required, 500);
        return moments;
    }

    // One placement's points: every way to seat the pool in the grid's shape (teams
    // filled in order up to the number of people, each team's members a set) is equally
    // likely, and the events are independent once the people are seated.
    Moments Placement() const {
        const int people = static_cast<int>(input_.BaselinePool.size());
        const int teams = input_.Teams.TeamCount;
        const int size = input_.Teams.TeamSize;
        const int seated = std::min(people, teams * size);
        std::vector<std::vector<const ProfileRecord*>> members(static_cast<std::size_t>(teams));
        double ways = 0, means = 0, squaredMeans = 0, variances = 0;
        std::function<void(int, int)> seat = [&](int k, int leftOut) {
            if (k == people) {
                Moments placement;
                for (const auto& team : members)
                    for (std::size_t i = 0; i < team.size(); ++i) {
                        const Moments m = Member(team, i, false);
                        placement.mean += m.mean;
                        placement.variance += m.variance;
                    }
                ways += 1;
                means += placement.mean;
                squaredMeans += placement.mean * placement.mean;
                variances += placement.variance;
                return;
            }
            for (int t = 0; t < teams; ++t) {
                const int room = std::clamp(seated - t * size, 0, size);
                if (static_cast<int>(members[t].size()) < room) {
                    members[t].push_back(&input_.BaselinePool[k]);
                    seat(k + 1, leftOut);
                    members[t].pop_back();
                }
            }
            if (leftOut < people - seated)
                seat(k + 1, leftOut + 1);
        };
        seat(0, 0);
        // The variance of the placement's points: the mean spread of the draws given the
        // seating plus the spread of the seatings' means.
        const double mean = means / ways;
        return {mean, variances / ways + squaredMeans / ways - mean * mean};
    }

private:
    double Acting(const ProfileRecord& on, const ProfileRecord& by, int a) const {
        const AttributeRecord& attribute = input_.Attributes[a];
        return 1.0 * on.CompatLevels[a] * by.OwnLevels[a] * attribute.GeneralImportance *
               attribute.InterpersonalRelevance * attribute.Occurrence;
    }

    double Required(const ProfileRecord& person, int a) const {
        std::size_t row = 0; // the last equal entry of the list, else the first
        for (std::size_t j = 0; j < input_.PositionList.size(); ++j)
            if (input_.PositionList[j].Text() == person.Position.Text())
                row = j;
        const double average = row < input_.Averages.size() ? input_.Averages[row][a] : 0;
        const AttributeRecord& attribute = input_.Attributes[a];
        return 1.0 * attribute.GeneralImportance * average * person.OwnLevels[a] *
               attribute.RelevanceBySelf * attribute.Occurrence;
    }

    const SimulationInput& input_;
    std::vector<int> defined_;
};

// Pools whose every placement can be enumerated, for the expectations worked out above.
struct SmallCase {
    const char* name;
    int people;
    int teams;
    int size;
};
const SmallCase SmallCases[] = {
    {"six in two teams of three", 6, 2, 3},
    {"seven in three teams of three: the last one seated alone", 7, 3, 3},
    {"twelve for one team of five", 12, 1, 5},
};

// The occupied places of team t, in slot order.
std::vector<const ProfileRecord*> TeamOf(const SimulationInput& input, int t) {
    std::vector<const ProfileRecord*> team;
    for (int s : Occupied(input, t))
        team.push_back(&input.Teams.TeamGrid.At(t, s));
    return team;
}

TEST(RunSimulation, PointsMatchTheirExpectation) {
    for (const SmallCase& c : SmallCases) {
        SCOPED_TRACE(c.name);
        const SimulationInput input =
            Varied(c.people, c.teams, c.size, InOrder(c.people, c.teams, c.size));
        const SimulationResult result = Played(input, 2024);
        ASSERT_EQ(result.Ending, SimulationResult::Outcome::Completed);
        const Expected expected(input);

        // Five standard errors either side; the average is rounded down besides.
        const Moments placement = expected.Placement();
        const double seated = std::min(c.people, c.teams * c.size);
        const double mean = placement.mean / seated;
        const double error = std::sqrt(placement.variance / IterationCount) / seated;
        ASSERT_TRUE(result.BaselineAverage);
        EXPECT_GE(*result.BaselineAverage, mean - 5 * error - 1) << "error " << error;
        EXPECT_LE(*result.BaselineAverage, mean + 5 * error) << "error " << error;

        for (int t = 0; t < c.teams; ++t) {
            const std::vector<int> slots = Occupied(input, t);
            const std::vector<const ProfileRecord*> team = TeamOf(input, t);
            for (std::size_t i = 0; i < team.size(); ++i) {
                const Moments member = expected.Member(team, i, true);
                EXPECT_NEAR(static_cast<double>(result.MemberPoints[t][slots[i]]), member.mean,
                            5 * std::sqrt(member.variance))
                    << "team " << t << " slot " << slots[i];
            }
        }
    }
}

// The expectations the teams are improved against equal the rules worked out literally,
// and the mean of many seeded runs.
TEST(ExpectedPoints, EqualTheRulesAndTheMeanOfSeededRuns) {
    for (const SmallCase& c : SmallCases) {
        SCOPED_TRACE(c.name);
        const SimulationInput input =
            Varied(c.people, c.teams, c.size, InOrder(c.people, c.teams, c.size));
        const Expected literal(input);
        const std::vector<std::vector<double>> expected = ExpectedMemberPoints(input);
        std::vector<std::vector<Moments>> members(static_cast<std::size_t>(c.teams));
        for (int t = 0; t < c.teams; ++t) {
            const std::vector<int> slots = Occupied(input, t);
            const std::vector<const ProfileRecord*> team = TeamOf(input, t);
            for (std::size_t i = 0; i < team.size(); ++i) {
                members[t].push_back(literal.Member(team, i, true));
                EXPECT_NEAR(expected[t][slots[i]], members[t].back().mean,
                            1e-9 * std::abs(members[t].back().mean) + 1e-9);
            }
        }
        const double seated = std::min(c.people, c.teams * c.size);
        ASSERT_TRUE(ExpectedBaseline(input));
        EXPECT_NEAR(*ExpectedBaseline(input), literal.Placement().mean / seated, 1e-9);

        // The mean of the member passes of many seeds, within five standard errors; one
        // case is enough, as every run is a thousand placements besides.
        if (&c != &SmallCases[0])
            continue;
        constexpr int Seeds = 16;
        std::vector<std::vector<double>> sums(static_cast<std::size_t>(c.teams),
                                              std::vector<double>(c.size, 0.0));
        for (int seed = 0; seed < Seeds; ++seed) {
            const SimulationResult run = Played(input, 7000 + seed);
            for (int t = 0; t < c.teams; ++t)
                for (int s : Occupied(input, t))
                    sums[t][s] += static_cast<double>(run.MemberPoints[t][s]);
        }
        for (int t = 0; t < c.teams; ++t) {
            const std::vector<int> slots = Occupied(input, t);
            for (std::size_t i = 0; i < slots.size(); ++i)
                EXPECT_NEAR(sums[t][slots[i]] / Seeds, expected[t][slots[i]],
                            5 * std::sqrt(members[t][i].variance / Seeds) + 1e-9)
                    << "team " << t << " slot " << slots[i];
        }
    }
}

} // namespace
} // namespace qc
