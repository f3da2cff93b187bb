#include "output/TeamListing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

// The member lines of a text: without blanks, "Team N" headings and the listing's head.
std::vector<std::string> Members(std::vector<std::string> lines) {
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
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// The results box and the print-out must never disagree about who is where, even when
// the shape has outgrown the grid for a moment.
TEST(ListingModel, ResultsBoxAndListingShowTheSameTeams) {
    struct Case {
        int teams, size, gridTeams, gridSlots;
    } cases[] = {{1, 1, 1, 1}, {1, 3, 1, 3}, {3, 2, 3, 2}, {2, 2, 3, 3}, {3, 2, 2, 2}};
    for (const Case& c : cases) {
        TeamState teams;
        ASSERT_TRUE(teams.TeamGrid.Reset(c.gridTeams, c.gridSlots));
        teams.TeamCount = static_cast<std::int16_t>(c.teams);
        teams.TeamSize = static_cast<std::int16_t>(c.size);
        teams.TeamGrid.At(0, 0).LastName.Store("First");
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
        EXPECT_EQ(Members(Lines(ResultsTextOf(teams))), expected) << shape;
        EXPECT_EQ(Members(TeamListing(teams, "Pool.qcp")), expected) << shape;
    }
}

} // namespace
} // namespace qc
