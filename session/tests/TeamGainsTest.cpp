#include "session/TeamGains.h"

#include "board/TeamBoard.h"
#include "output/TeamListing.h"
#include "session/Flows.h"
#include "session/FormTeams.h"
#include "setup/Selection.h"
#include "simulator/Simulation.h"

#include "support/Pools.h"
#include "support/Teams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// A gain as the box and the print-out state it, from the team board's figure.
std::string Stated(std::optional<double> gain) {
    return GainTenths(gain) + (BelowChance(gain) ? ", below chance" : "");
}

Objective Fixed(int teams, int size) {
    Objective o;
    o.OnePerson = false;
    o.Multiple = true;
    o.Everyone = false;
    o.Some = true;
    o.SomeAmountTeamsDesired = teams;
    o.SomePeoplePerTeam = size;
    return o;
}

// Everyone holds attribute 0 strongly; Ames and Berg welcome it in others, Cole and Dahl
// mind it a little. Cole and Dahl together can expect less than the four placed at random.
std::vector<ProfileRecord> WelcomingAndMinding() {
    std::vector<ProfileRecord> people = {test::Person("Ames"), test::Person("Berg"),
                                         test::Person("Cole"), test::Person("Dahl")};
    for (std::size_t k = 0; k < people.size(); ++k) {
        people[k].OwnLevels[0] = 3;
        people[k].CompatLevels[0] = k < 2 ? 3 : -1;
    }
    return people;
}

class TeamGainsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
    }

    // Cole and Dahl placed by hand into team 2, then Ames and Berg recommended.
    void FormPlantedTeams() {
        test::WritePool(p.Pool.PoolPath, WelcomingAndMinding());
        TeamRequest request;
        request.objective = Fixed(2, 2);
        request.placements = {{2, 3}, {2, 4}};
        request.include = std::vector<int>{1, 2};
        auto formed = FormTeams(p, request);
        ASSERT_TRUE(formed) << formed.error().Message();
    }

    Primary p;
};

// Each team's gain and the overall gain are the team board's figures for the same teams,
// beside the headings of the box and of the print-out, on pools of every shape.
TEST(TeamGains, AreTheTeamBoardsFiguresInTheBoxAndThePrintOut) {
    struct Case {
        const char* name;
        int included, teams, size, byHand;
        std::vector<std::string> structure;
        const char* overall; // how the overall gain's line begins
    } cases[] = {
        {"four teams of three", 12, 4, 3, 0, {}, "Expected gain of the teams: "},
        {"with hand placements and a structure",
         20,
         3,
         8,
         4,
         {"Manager", "Engineer"},
         "Expected gain of the teams: "},
        {"teams left empty", 3, 5, 2, 0, {}, "Expected gain of the teams: "},
        {"one team", 9, 1, 5, 0, {}, "Expected gain of the team: "},
        {"the best employee", 8, 1, 1, 0, {}, "Expected gain of the person: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchFolder folder;
        Primary p;
        test::PrepareRecommendation(p, folder.Dir() / "Pool.qcp", c.included, c.teams, c.size,
                                    c.byHand, c.structure);
        if (c.teams * c.size == 1)
            p.Setup.Objective = Objective{}; // the best employee possible
        ASSERT_TRUE(Recommend(p));
        ASSERT_TRUE(p.Setup.Gains);
        const TeamBoard board(SimulationInputOf(p), p.Setup.Objective.Structure);
        ASSERT_EQ(board.Teams(), p.Teams.TeamCount);

        const std::vector<std::string> box = Lines(p.Setup.Controls.Results);
        const std::vector<std::string> printed = PrintedTeamListing(p);
        const std::string overall = c.overall + Stated(board.Gain());
        EXPECT_EQ(box.at(0), overall);
        EXPECT_EQ(printed.at(3), overall);
        std::vector<std::string> headings, printedHeadings;
        for (const std::string& line : box)
            if (line.rfind("Team ", 0) == 0)
                headings.push_back(line);
        for (const std::string& line : printed)
            if (line.rfind("Team ", 0) == 0)
                printedHeadings.push_back(line);
        std::vector<std::string> expected;
        for (int t = 0; c.teams > 1 && t < board.Teams(); ++t) {
            std::string heading = "Team " + std::to_string(t + 1);
            if (OccupiedCount(p.Teams, t) > 0)
                heading += ": expected gain " + Stated(board.TeamGain(t));
            expected.push_back(heading);
        }
        EXPECT_EQ(headings, expected);
        EXPECT_EQ(printedHeadings, expected);
        // Apart from the gains, the print-out is the export's listing.
        std::vector<std::string> exported = TeamListing(p.Teams, p.Pool.PoolPath);
        std::vector<std::string> withoutGains = printed;
        withoutGains.erase(withoutGains.begin() + 3);
        for (std::string& line : withoutGains)
            line = line.substr(0, line.find(": expected gain "));
        EXPECT_EQ(withoutGains, exported);
    }
}

// A team below chance is marked in words in the box and the print-out, and its heading
// is among the lines the box marks; the export stays as other programs read it.
TEST_F(TeamGainsTest, ATeamBelowChanceIsMarked) {
    FormPlantedTeams();
    ASSERT_TRUE(p.Setup.Gains);
    const TeamBoard board(SimulationInputOf(p), {});
    ASSERT_TRUE(board.TeamGain(0) && board.TeamGain(1));
    ASSERT_GT(*board.TeamGain(0), 0);
    ASSERT_LT(*board.TeamGain(1), 0);
    const std::string first = GainTenths(board.TeamGain(0));
    const std::string second = GainTenths(board.TeamGain(1));
    const std::string overall = "Expected gain of the teams: " + Stated(board.Gain());

    EXPECT_EQ(p.Setup.Controls.Results, overall + "\r\n\r\n\r\nTeam 1: expected gain " + first +
                                            "\r\n\r\n\tAmes\r\n\tBerg\r\n\r\n\r\nTeam 2: "
                                            "expected gain " +
                                            second + ", below chance\r\n\r\n\tCole\r\n\tDahl");
    EXPECT_EQ(ResultsLinesBelowChance(p.Teams, p.Setup.Gains), std::vector<int>{9});
    EXPECT_EQ(ResultsLinesByHand(p.Teams, p.Setup.Gains), (std::vector<int>{11, 12}));

    const std::vector<std::string> printed = {"Team(s)",
                                              "",
                                              "Calculated from Quorumcraft Pool File Pool.qcp",
                                              overall,
                                              "",
                                              "",
                                              "Team 1: expected gain " + first,
                                              "",
                                              "\tAmes",
                                              "\tBerg",
                                              "",
                                              "",
                                              "Team 2: expected gain " + second + ", below chance",
                                              "",
                                              "\tCole",
                                              "\tDahl"};
    EXPECT_EQ(PrintedTeamListing(p), printed);

    ASSERT_TRUE(ExportTeams(p, Path("Teams.txt")));
    EXPECT_EQ(test::ReadBytes(Path("Teams.txt")),
              "Team(s)\r\n\r\nCalculated from Quorumcraft Pool File Pool.qcp\r\n\r\n\r\nTeam "
              "1\r\n\r\n\tAmes\r\n\tBerg\r\n\r\n\r\nTeam 2\r\n\r\n\tCole\r\n\tDahl\r\n");
}

// Until the teams are recommended the box and the print-out show them alone, as before:
// a hand placement is no team formed yet.
TEST_F(TeamGainsTest, NoGainsBeforeTheTeamsAreRecommended) {
    test::WritePool(p.Pool.PoolPath, WelcomingAndMinding());
    TeamRequest request;
    request.objective = Fixed(2, 2);
    request.placements = {{2, 3}};
    request.include = std::vector<int>{};
    ASSERT_TRUE(FormTeams(p, request));
    EXPECT_FALSE(p.Setup.Gains);
    EXPECT_EQ(p.Setup.Controls.Results,
              "Team 1\r\n\r\n\tNONE\r\n\tNONE\r\n\r\n\r\nTeam 2\r\n\r\n\tCole\r\n\tNONE");
    EXPECT_EQ(PrintedTeamListing(p), TeamListing(p.Teams, p.Pool.PoolPath));
    EXPECT_TRUE(ResultsLinesBelowChance(p.Teams, p.Setup.Gains).empty());
}

// The gains kept are always those of the teams as they stand, whichever command changed
// them, and are worked out only when the teams changed.
TEST_F(TeamGainsTest, FollowEveryChangeOfTheTeams) {
    FormPlantedTeams();
    const auto expectCurrent = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(p.Setup.Gains);
        EXPECT_EQ(*p.Setup.Gains, StatedGainsOf(p));
        EXPECT_EQ(p.Setup.Controls.Results, ResultsTextOf(p.Teams, p.Setup.Gains));
    };
    expectCurrent("the recommendation");
    ASSERT_TRUE(p.Setup.Gains);
    const StatedGains planted = *p.Setup.Gains;

    // The team board swaps Berg and Cole: neither team is below chance any more.
    TeamGrid swapped = p.Teams.TeamGrid;
    std::swap(swapped.At(0, 1), swapped.At(1, 0));
    TakeTeams(p, swapped);
    expectCurrent("a swap on the board");
    EXPECT_NE(p.Setup.Gains, planted);
    EXPECT_TRUE(ResultsLinesBelowChance(p.Teams, p.Setup.Gains).empty());

    // Dahl taken out of the teams comes back checked, and is placed by hand again.
    TeamGrid without = p.Teams.TeamGrid;
    without.At(1, 1) = ProfileRecord{};
    TakeTeams(p, without);
    expectCurrent("a place emptied");
    ChooseTeam(p.Setup, 1);
    ASSERT_TRUE(Place(p));
    EXPECT_EQ(PersonLabel(p.Teams.TeamGrid.At(1, 1)), "Dahl");
    expectCurrent("a hand placement");

    // An action that changes no team keeps the gains as they are.
    ASSERT_TRUE(p.Setup.Gains);
    const StatedGains kept = *p.Setup.Gains;
    ClearAll(p);
    EXPECT_EQ(p.Setup.Gains, kept);

    ASSERT_TRUE(Reset(p));
    EXPECT_FALSE(p.Setup.Gains);
    EXPECT_EQ(p.Setup.Controls.Results, ResultsTextOf(p.Teams));
}

} // namespace
} // namespace qc
