/*
 * Checks that the results box text, the export and print-out lines, and the shared team model
 * agree on who is where, and how gains and rules are stated. Each test builds a TeamState by hand
 * and fills a few grid slots. It then compares ListTeams, ResultsTextOf, ResultsLinesByHand,
 * ResultsLinesBelowChance and TeamListing against spelled-out lines. Two helpers reduce a text to
 * lines that can be compared: Lines splits the box text at CR LF, and Members drops headings,
 * blanks and the listing's head so that only person lines remain.
 */
#include "output/TeamListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

// The member lines of a text: without blanks, "Team N" headings and the listing's head.
std::vector<std::string> Members(std::vector<std::string> lines) {
    // rfind(x, 0) == 0 is a starts-with test; each kept line is moved out, which the by-value
    // parameter allows.
    std::vector<std::string> members;
    for (std::string& line : lines)
        if (!line.empty() && line.rfind("Team ", 0) != 0 && line.rfind("Calculated ", 0) != 0 &&
            line != "Team(s)" && line != "Most Suitable Person")
            members.push_back(std::move(line));
    return members;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    // Each CR LF ends a line, and the text after the last one (possibly empty) becomes the final
    // line: "a" gives one line, and "a\r\n" gives "a" and "".
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// The results box and the print-out must never disagree about who is where, even when
// the shape has outgrown the grid for a moment.
TEST(ListingModel, ResultsBoxAndListingShowTheSameTeams) {
    // In {2, 2, 3, 3}, "Last" lands at grid slot (2, 2), outside the 2x2 shape, so it must appear
    // in neither text. In {3, 2, 2, 2}, the shape asks for a third team the 2x2 grid lacks, yet
    // the model must still hold three teams of two entries.
    struct Case {
        int teams, size, gridTeams, gridSlots;
    } cases[] = {{1, 1, 1, 1}, {1, 3, 1, 3}, {3, 2, 3, 2}, {2, 2, 3, 3}, {3, 2, 2, 2}};
    for (const Case& c : cases) {
        TeamState teams;
        ASSERT_TRUE(teams.TeamGrid.Reset(c.gridTeams, c.gridSlots));
        teams.TeamCount = static_cast<std::int16_t>(c.teams);
        teams.TeamSize = static_cast<std::int16_t>(c.size);
        teams.TeamGrid.At(0, 0).LastName.Store("First");
        // Only the first and the last grid slots get a name; every other slot stays empty.
        teams.TeamGrid.At(c.gridTeams - 1, c.gridSlots - 1).LastName.Store("Last");
        for (ProfileRecord* r :
             {&teams.TeamGrid.At(0, 0), &teams.TeamGrid.At(c.gridTeams - 1, c.gridSlots - 1)})
            SetProfileFlags(*r);

        const TeamsListing model = ListTeams(teams);
        ASSERT_EQ(model.Teams.size(), static_cast<std::size_t>(c.teams));
        std::vector<std::string> expected;
        for (const auto& members : model.Teams) {
            ASSERT_EQ(members.size(), static_cast<std::size_t>(c.size));
            for (const std::string& m : members)
                expected.push_back(model.Headed ? "\t" + m : m);
        }
        const std::string shape = std::to_string(c.teams) + "x" + std::to_string(c.size) + " on " +
                                  std::to_string(c.gridTeams) + "x" + std::to_string(c.gridSlots);
        // The box and the listing must give the same member lines, in the same order, for every
        // shape.
        EXPECT_EQ(Members(Lines(ResultsTextOf(teams))), expected) << shape;
        EXPECT_EQ(Members(TeamListing(teams, "Pool.qcp")), expected) << shape;
    }
}

// With the teams' gains the box states the overall gain first and each team's beside its
// heading, and marks those below chance; the print-out states them in the same words.
TEST(ListingModel, GainsStandBeforeTheTeamsAndBesideTheirHeadings) {
    const StatedGain up{"+12.3%", false};
    const StatedGain down{"-4.5%", true};
    struct Case {
        const char* name;
        int teams, size;
        StatedGains gains;
        std::string box;
        std::vector<std::string> listing; // after the pool's line
        std::vector<int> byHand, belowChance;
    } cases[] = {
        {"a team below chance, an empty one",
         3,
         1,
         {{up, down, std::nullopt}, up},
         "Expected gain of the teams: +12.3%\r\n\r\n\r\nTeam 1: expected gain "
         "+12.3%\r\n\r\n\tFirst\r\n\r\n\r\nTeam 2: expected gain -4.5%, below "
         "chance\r\n\r\n\tSecond\r\n\r\n\r\nTeam 3\r\n\r\n\tNONE",
         {"Expected gain of the teams: +12.3%", "", "", "Team 1: expected gain +12.3%", "",
          "\tFirst", "", "", "Team 2: expected gain -4.5%, below chance", "", "\tSecond", "", "",
          "Team 3", "", "\tNONE"},
         {5},
         {8}},
        {"one team below chance",
         1,
         2,
         {{down}, down},
         "Expected gain of the team: -4.5%, below chance\r\n\r\n\r\nFirst\r\nSecond",
         {"Expected gain of the team: -4.5%, below chance", "", "", "First", "Second"},
         {3},
         {0}},
        {"the best employee",
         1,
         1,
         {{up}, up},
         "Expected gain of the person: +12.3%\r\n\r\n\r\nFirst",
         {"Expected gain of the person: +12.3%", "", "", "First"},
         {3},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamState teams;
        teams.TeamCount = static_cast<std::int16_t>(c.teams);
        teams.TeamSize = static_cast<std::int16_t>(c.size);
        ASSERT_TRUE(teams.TeamGrid.Reset(c.teams, c.size));
        // The second person goes into team 2 when there are several teams, else into the first
        // team's second slot.
        const std::pair<int, int> places[] = {{0, 0}, {c.teams > 1 ? 1 : 0, c.teams > 1 ? 0 : 1}};
        const char* names[] = {"First", "Second"};
        // A 1x1 shape has a single slot, so only "First" is placed.
        for (int k = 0; k < (c.teams * c.size > 1 ? 2 : 1); ++k) {
            ProfileRecord& r = teams.TeamGrid.At(places[k].first, places[k].second);
            r.LastName.Store(names[k]);
            SetProfileFlags(r);
            // The first person is stored as not recommended and the second as recommended, so the
            // expected by-hand lines are always those of "First".
            teams.TeamGrid.SetRecommended(places[k].first, places[k].second, k != 0);
        }
        EXPECT_EQ(ResultsTextOf(teams, c.gains), c.box);
        std::vector<std::string> listing = TeamListing(teams, "Pool.qcp", c.gains);
        // The listing's first three lines are "Team(s)", a blank and the pool line, so the
        // comparison starts at index 3.
        ASSERT_GE(listing.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(listing.begin() + 3, listing.end()), c.listing);
        EXPECT_EQ(ResultsLinesByHand(teams, c.gains), c.byHand);
        EXPECT_EQ(ResultsLinesBelowChance(teams, c.gains), c.belowChance);
        // Without them, as every export writes the teams.
        EXPECT_EQ(TeamListing(teams, "Pool.qcp", std::nullopt), TeamListing(teams, "Pool.qcp"));
        EXPECT_EQ(ResultsTextOf(teams, std::nullopt), ResultsTextOf(teams));
    }
}

// The rules follow the teams, after the print-out's gains too, each line shown as it can be
// printed; no rules leave the listing as it always was, which other programs read.
TEST(ListingModel, RulesInForceAndBrokenFollowTheTeams) {
    TeamState teams;
    teams.TeamCount = 2;
    teams.TeamSize = 1;
    ASSERT_TRUE(teams.TeamGrid.Reset(2, 1));
    teams.TeamGrid.At(0, 0).LastName.Store("First");
    SetProfileFlags(teams.TeamGrid.At(0, 0));
    // The teams alone: the head, then each team under its heading, with the empty second team
    // shown as "NONE".
    const std::vector<std::string> teamsAlone = {
        "Team(s)", "",        "Calculated from Quorumcraft Pool File Pool.qcp",
        "",        "",        "Team 1",
        "",        "\tFirst", "",
        "",        "Team 2",  "",
        "\tNONE"};
    ASSERT_EQ(TeamListing(teams, "Pool.qcp"), teamsAlone);

    struct Case {
        const char* name;
        std::optional<StatedRules> rules;
        std::vector<std::string> after; // the lines after the teams
    } cases[] = {
        {"no rules", std::nullopt, {}},
        {"an empty set of rules", StatedRules{}, {}},
        {"rules all met",
         StatedRules{{"Keep together: Lee, Ann; Kim, Bo", "Keep apart: Sun, Li; Wu, Po"}, {}},
         {"", "", "Rules:", "", "\tKeep together: Lee, Ann; Kim, Bo",
          "\tKeep apart: Sun, Li; Wu, Po", "", "", "Broken rules: none"}},
        {"a rule broken, a line break in a name",
         StatedRules{{"Keep apart: Lee,\nAnn; Kim, Bo"},
                     {"Team 1: keep apart Lee,\nAnn and Kim, Bo"}},
         {"", "", "Rules:", "", "\tKeep apart: Lee,?Ann; Kim, Bo", "", "", "Broken rules:", "",
          "\tTeam 1: keep apart Lee,?Ann and Kim, Bo"}},
    };
    // An empty StatedRules adds no lines, just like no rules at all; a "\n" inside a rule comes
    // out as "?".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected = teamsAlone;
        expected.insert(expected.end(), c.after.begin(), c.after.end());
        EXPECT_EQ(TeamListing(teams, "Pool.qcp", std::nullopt, c.rules), expected);
        // With the gains the rules come after the teams all the same.
        const StatedGains gains{{StatedGain{"+1.0%", false}, std::nullopt}, {"+1.0%", false}};
        const std::vector<std::string> withGains = TeamListing(teams, "Pool.qcp", gains, c.rules);
        ASSERT_GE(withGains.size(), c.after.size());
        // The rules' lines must be the very last lines, even when gains come before them.
        EXPECT_EQ(std::vector<std::string>(withGains.end() - static_cast<long>(c.after.size()),
                                           withGains.end()),
                  c.after);
        // Team gains stand beside the headings on lines that already exist, so only the overall
        // gain adds a line.
        EXPECT_EQ(withGains.size(), expected.size() + 1); // the overall gain's line
    }
}

} // namespace
} // namespace qc
