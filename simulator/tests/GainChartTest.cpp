/*
 * Tests that the gain chart of a run states the same member gains, team averages and overall
 * average as that run's text report, and checks the chart's team notes, title and choice of file
 * format. Made builds a completed run by hand, filling only the grid, the member points and the
 * baseline, so no simulation is played. Read parses the report text back into numbers, so each
 * case compares the chart and the report team by team.
 */
#include "simulator/GainChart.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qc {
namespace {

// A run's input and result as the report test builds them: -1 marks an empty place.
struct HandRun {
    SimulationInput input;
    SimulationResult result;
};

// points[0] sets the team size, so the list must not be empty and every row must be as long as the
// first; each place not marked -1 gets its own test person, named by its flat index t * size + s.
HandRun Made(const std::vector<std::vector<std::int64_t>>& points,
             std::optional<std::int64_t> baseline) {
    HandRun run;
    const int teams = static_cast<int>(points.size());
    const int size = static_cast<int>(points[0].size());
    run.input.Teams.TeamCount = static_cast<std::int16_t>(teams);
    run.input.Teams.TeamSize = static_cast<std::int16_t>(size);
    EXPECT_TRUE(run.input.Teams.TeamGrid.Reset(teams, size));
    for (int t = 0; t < teams; ++t)
        for (int s = 0; s < size; ++s)
            if (points[t][s] != -1)
                run.input.Teams.TeamGrid.At(t, s) =
                    test::Person("P" + std::to_string(t * size + s));
    run.result.Ending = SimulationResult::Outcome::Completed;
    run.result.BaselineAverage = baseline;
    run.result.MemberPoints = points;
    return run;
}

// What the report text states, read back from it: per team its members' gains that are
// numbers and its average line (when it has one), and the average over all teams.
struct ReportNumbers {
    std::vector<std::vector<int>> gains;
    std::vector<std::optional<std::string>> averages; // the text between ": " and "%"
    std::optional<std::string> overall;
};

// A line starting with "Team " opens a new team, except the first such line, which fills the entry
// made up front; tab-led lines are member lines whose field after the last tab is the gain, and
// INFINITE gains are skipped so that only numeric gains are collected.
ReportNumbers Read(const std::string& report) {
    ReportNumbers numbers;
    numbers.gains.emplace_back();
    numbers.averages.emplace_back();
    std::istringstream lines(report);
    const std::string teamAverage = "Average Gains/Loss for This Team: ";
    const std::string allAverage = "Average Gains/Loss for All Your Teams: ";
    bool first = true;
    for (std::string line; std::getline(lines, line);) {
        // The report ends lines in CR LF and getline leaves the CR, which would break the prefix
        // tests and the number read.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("Team ") && !first) {
            numbers.gains.emplace_back();
            numbers.averages.emplace_back();
        }
        if (line.starts_with("Team "))
            first = false;
        // Takes the text after the lead and drops the line's last character, the percent sign.
        const auto value = [&](const std::string& lead) {
            return line.substr(lead.size(), line.size() - lead.size() - 1);
        };
        if (line.starts_with(teamAverage))
            numbers.averages.back() = value(teamAverage);
        else if (line.starts_with(allAverage))
            numbers.overall = value(allAverage);
        else if (line.starts_with("\t") && !line.ends_with("INFINITE%"))
            numbers.gains.back().push_back(std::stoi(line.substr(line.rfind('\t') + 1)));
    }
    return numbers;
}

TEST(GainChartOf, StatesTheReportsNumbers) {
    struct Case {
        const char* name;
        std::vector<std::vector<std::int64_t>> points;
        std::optional<std::int64_t> baseline;
        std::vector<TeamGains> teams;
        std::optional<int> average;
    };
    // The overall figure is the mean of every stated member gain, not of the team averages: in the
    // first case 100 x (-40 - 50) / 50 = -180, 100 x (60 - 50) / 50 = 20 and team 2's 45 gives
    // -10, so -170 / 3 = -56.7 rounds to -57, while the team averages -80 and -10 would give -45.
    // Halves round away from zero, so gains of 1 and 2 average to 2.
    const Case cases[] = {
        {"a member below zero against a positive baseline is a loss",
         {{-40, 60}, {-1, 45}},
         50,
         {{"Team 1", -80, {-180, 20}}, {"Team 2", -10, {-10}}},
         -57},
        {"one team: its average is the overall one",
         {{100, -1, 50, 90}},
         100,
         {{"Team 1", -20, {0, -50, -10}}},
         -20},
        {"teams of one, one of them empty",
         {{10}, {20}, {-1}},
         10,
         {{"Team 1", 0, {0}}, {"Team 2", 100, {100}}, {"Team 3", std::nullopt, {}}},
         50},
        {"halves round away from zero",
         {{101, 102}, {-1, -1}, {99, 98}},
         100,
         {{"Team 1", 2, {1, 2}}, {"Team 2", std::nullopt, {}}, {"Team 3", -2, {-1, -2}}},
         0},
        {"a negative baseline: below it is a loss",
         {{-420, -100}, {-6996, -2784}},
         -184,
         {{"Team 1", -41, {-128, 46}}, {"Team 2", -2558, {-3702, -1413}}},
         -1299},
        {"no baseline: every gain is INFINITE",
         {{5, 6}, {7, -1}},
         std::nullopt,
         {{"Team 1", std::nullopt, {}}, {"Team 2", std::nullopt, {}}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HandRun run = Made(c.points, c.baseline);
        const GainChart chart = GainChartOf(run.input, run.result);
        ASSERT_EQ(chart.Teams.size(), c.teams.size());
        for (std::size_t t = 0; t < c.teams.size(); ++t) {
            EXPECT_EQ(chart.Teams[t].Label, c.teams[t].Label);
            EXPECT_EQ(chart.Teams[t].Average, c.teams[t].Average) << c.teams[t].Label;
            EXPECT_EQ(chart.Teams[t].MemberGains, c.teams[t].MemberGains) << c.teams[t].Label;
        }
        EXPECT_EQ(chart.Average, c.average);

        // And the report of the same run says the same wherever it states them.
        const ReportNumbers report = Read(SimulationReport(run.input, run.result));
        ASSERT_EQ(report.gains.size(), chart.Teams.size());
        for (std::size_t t = 0; t < chart.Teams.size(); ++t) {
            EXPECT_EQ(report.gains[t], chart.Teams[t].MemberGains);
            // Compared only where the report printed an average line; the chart's value must read
            // the same once passed through GainText.
            if (report.averages[t]) {
                EXPECT_EQ(*report.averages[t], GainText(chart.Teams[t].Average));
            }
        }
        if (report.overall) {
            EXPECT_EQ(*report.overall, GainText(chart.Average));
        }
    }
}

// Members counts occupied places, not gains that can be stated: without a baseline, teams 1 and 3
// still count 2 and 1, and their note is INFINITE rather than the empty team's "nobody".
TEST(TeamNote, SaysWhyATeamHasNoBar) {
    // A team with a bar (even one below zero against a positive baseline), an empty team,
    // and, without a baseline, a team whose members' gains cannot be stated.
    const struct {
        std::optional<std::int64_t> baseline;
        int members[3];
        const char* notes[3];
    } cases[] = {
        {10, {2, 0, 1}, {"", "nobody", ""}},
        {std::nullopt, {2, 0, 1}, {"INFINITE", "nobody", "INFINITE"}},
    };
    for (const auto& c : cases) {
        // Team 1 is full, team 2 empty, and team 3 has one member and one empty place.
        const HandRun run = Made({{10, 20}, {-1, -1}, {-30, -1}}, c.baseline);
        const GainChart chart = GainChartOf(run.input, run.result);
        ASSERT_EQ(chart.Teams.size(), 3u);
        for (std::size_t t = 0; t < 3; ++t) {
            EXPECT_EQ(chart.Teams[t].Members, c.members[t]) << chart.Teams[t].Label;
            EXPECT_EQ(TeamNote(chart.Teams[t]), c.notes[t]) << chart.Teams[t].Label;
        }
    }
}

TEST(GainChartTitle, NamesTheAverageOverAllTeams) {
    const TeamGains team{"Team 1", 3, {3}};
    // A chart of one team changes the wording to "your team", and a missing average prints
    // INFINITE with no percent sign.
    const struct {
        GainChart chart;
        const char* title;
    } cases[] = {
        {{{team, team}, 12}, "Average gain for all your teams: +12%"},
        {{{team, team}, -4}, "Average gain for all your teams: -4%"},
        {{{team, team}, std::nullopt}, "Average gain for all your teams: INFINITE"},
        {{{team}, 0}, "Average gain for your team: 0%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GainChartTitle(c.chart), c.title);
}

// Only the suffix of the path's last part counts, in any letter case; a directory named like a
// chart file, a further suffix or no suffix at all gives none, while a bare ".svg" still counts.
TEST(ChartFormatOf, TheSuffixDecides) {
    const struct {
        const char* path;
        std::optional<ChartFormat> format;
    } cases[] = {
        {"gains.png", ChartFormat::Png},
        {"out/Gains.SVG", ChartFormat::Svg},
        {"a.b/gains.Png", ChartFormat::Png},
        {"gains.txt", std::nullopt},
        {"gains", std::nullopt},
        {"dir.png/gains", std::nullopt},
        {"gains.png.txt", std::nullopt},
        {".svg", ChartFormat::Svg},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartFormatOf(c.path), c.format) << c.path;
}

} // namespace
} // namespace qc
