/*
 * Tests the tab-separated report table built from a simulation's input grid and result: one row
 * per seated member with its points, the baseline and the gain as a whole percentage, then average
 * rows. Each test fills a team grid, sets a completed result with a baseline and points per slot,
 * and compares the whole text against an expected string.
 */
#include "simulator/ReportTable.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

// Every table begins with this heading row, with four columns split by tabs and ending in a single
// line feed.
const char* const TableHeading = "Last Name, First Name (Position)\tQuorumcraft Points\tBaseline "
                                 "Points\tGains/Loss for Your Recommendation\n";

TEST(SimulationReportTable, OneRowPerMemberAndPerAverage) {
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
    // Slot (1,1) holds no person, so its 0 points make no row. Smith: (512 - 430) / 430 is 19.07%,
    // shown as +19%; Jones: -50 / 430 is -11.6%, shown as -12%.
    EXPECT_EQ(SimulationReportTable(input, result),
              std::string(TableHeading) + "Smith, Anna (Clerk)\t512\t430\t+19%\n"
                                          "Jones, Bob\t380\t430\t-12%\n"
                                          "Average Gains/Loss for Team 1\t\t\t+4%\n"
                                          "Brown, Carl (Manager)\t430\t430\t0%\n"
                                          "Average Gains/Loss for Team 2\t\t\t0%\n"
                                          "Average Gains/Loss for All Your Teams\t\t\t+2%\n");
}

TEST(SimulationReportTable, Shapes) {
    struct Case {
        const char* name;
        int teams;
        int size;
        // A slot marked -1 stays empty in the grid and gets no row; its value in the points is
        // ignored.
        std::vector<std::vector<std::int64_t>> points; // [team][slot], -1 for an empty slot
        std::string rows;                              // after the heading
    };
    // A lone team gets no all-teams row. A team of one gets no team row. For P0 and P2, -50% and
    // -75% average to -62.5%, which rounds away from zero to -63%.
    const Case cases[] = {
        {"one team of one: no averages", 1, 1, {{230}}, "P0\t230\t200\t+15%\n"},
        {"one team of three: its average, none over all",
         1,
         3,
         {{100, -1, 50}},
         "P0\t100\t200\t-50%\nP2\t50\t200\t-75%\n"
         "Average Gains/Loss for This Team\t\t\t-63%\n"},
        {"three teams of one: no averages",
         3,
         1,
         {{10}, {-1}, {400}},
         "P0\t10\t200\t-95%\nP2\t400\t200\t+100%\n"},
    };
    for (const Case& c : cases) {
        SimulationInput input;
        input.Teams.TeamCount = static_cast<std::int16_t>(c.teams);
        input.Teams.TeamSize = static_cast<std::int16_t>(c.size);
        ASSERT_TRUE(input.Teams.TeamGrid.Reset(c.teams, c.size));
        SimulationResult result;
        result.Ending = SimulationResult::Outcome::Completed;
        result.BaselineAverage = 200;
        result.MemberPoints = c.points;
        // Each name is "P" plus the slot's index across the whole grid, t * size + s, so the rows
        // in the expected text show which slots were filled.
        for (int t = 0; t < c.teams; ++t)
            for (int s = 0; s < c.size; ++s)
                if (c.points[t][s] != -1)
                    input.Teams.TeamGrid.At(t, s) =
                        test::Person("P" + std::to_string(t * c.size + s));
        EXPECT_EQ(SimulationReportTable(input, result), TableHeading + c.rows) << c.name;
    }
}

// A name holding a tab or a line break would split its row or its cell.
TEST(SimulationReportTable, AMemberStaysOneRow) {
    SimulationInput input;
    input.Teams.TeamCount = 1;
    input.Teams.TeamSize = 1;
    ASSERT_TRUE(input.Teams.TeamGrid.Reset(1, 1));
    // A tab and each of CR and LF become a space: "Line\r\nBreak" shows as "Line  Break", with two
    // spaces.
    input.Teams.TeamGrid.At(0, 0) = test::Person("Tab\tby", "Line\r\nBreak");
    SimulationResult result;
    result.Ending = SimulationResult::Outcome::Completed;
    result.BaselineAverage = 100;
    result.MemberPoints = {{100}};
    EXPECT_EQ(SimulationReportTable(input, result),
              std::string(TableHeading) + "Tab by, Line  Break\t100\t100\t0%\n");
}

} // namespace
} // namespace qc
