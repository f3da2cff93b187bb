#include "simulator/Simulation.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

#include <string>

namespace qc {
namespace {

TEST(GainPercent, AgainstTheBaseline) {
    struct Case {
        std::int64_t points;
        std::int64_t baseline;
        const char* text;
    };
    const Case cases[] = {
        {150, 100, "+50"}, {100, 100, "0"},    {45, 100, "-55"},   {-30, 100, "INFINITE"},
        {1, 8, "-88"},     {0, 0, "INFINITE"}, {-30, -10, "+200"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GainText(GainPercent(c.points, c.baseline)), c.text)
            << c.points << " against " << c.baseline;
}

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
              "Last Name, First Name (Position)\tQuorumcraft Points\t\tBaseline Points\t\t"
              "Gains/Loss for Your Recommendation\r\n\r\n\r\n"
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

// Three people in two teams of two: a pair and one alone, with every attribute defined.
SimulationInput PairAndOneAlone() {
    SimulationInput input;
    input.Teams.TeamCount = 2;
    input.Teams.TeamSize = 2;
    EXPECT_TRUE(input.Teams.TeamGrid.Reset(2, 2));
    for (int a = 0; a < AttributeCount; ++a) {
        AttributeRecord& attribute = input.Attributes[a];
        attribute.Name.Store("A" + std::to_string(a));
        attribute.GeneralImportance = 1 + a % 3;
        attribute.InterpersonalRelevance = 1 + a % 2;
        attribute.RelevanceBySelf = 2;
        attribute.Occurrence = 1 + a % 4 % 3;
    }
    const char* names[] = {"Ames", "Berg", "Cole"};
    for (int k = 0; k < 3; ++k) {
        ProfileRecord person = test::Person(names[k], "", "Clerk");
        for (int a = 0; a < AttributeCount; ++a) {
            person.OwnLevels[a] = static_cast<std::int16_t>((a + k) % 4);
            person.CompatLevels[a] = static_cast<std::int16_t>((a * k) % 7 - 3);
        }
        input.BaselinePool.push_back(person);
    }
    input.Teams.TeamGrid.At(0, 0) = input.BaselinePool[0];
    input.Teams.TeamGrid.At(0, 1) = input.BaselinePool[1];
    input.Teams.TeamGrid.At(1, 0) = input.BaselinePool[2];
    input.PositionList.resize(1);
    input.PositionList[0].Store("Clerk");
    input.Averages.assign(1, {});
    for (int a = 0; a < AttributeCount; ++a)
        input.Averages[0][a] = static_cast<std::int16_t>(a % 7 - 3);
    return input;
}

TEST(RunSimulation, TheSameSeedPlaysTheSameRun) {
    const SimulationInput input = PairAndOneAlone();
    SimulationControl first;
    const SimulationResult a = RunSimulation(input, 42, first);
    SimulationControl second;
    const SimulationResult b = RunSimulation(input, 42, second);
    ASSERT_EQ(a.Ending, SimulationResult::Outcome::Completed);
    EXPECT_EQ(first.Steps.load(), ProgressMaximum(3) - 1);
    EXPECT_EQ(a.BaselineAverage, b.BaselineAverage);
    EXPECT_EQ(a.MemberPoints, b.MemberPoints);
    EXPECT_EQ(a.Log.Text(input), b.Log.Text(input));

    // The pair meet each other in every round; the one alone only answers requirements.
    ASSERT_EQ(a.Log.LineCount(), 3000u);
    for (std::uint64_t i = 0; i < 500; i += 2)
        EXPECT_NE(a.Log.Line(input, i).find(" effected on Ames (Clerk) by Berg (Clerk)"), std::string::npos);
    for (std::uint64_t i = 2000; i < 3000; ++i)
        EXPECT_NE(a.Log.Line(input, i).find(" required of Cole (Clerk)"), std::string::npos);
    // The grid's last slot is empty: the log ends with a line break.
    EXPECT_TRUE(a.Log.Text(input).ends_with("\r\n"));
}

} // namespace
} // namespace qc
