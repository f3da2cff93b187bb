/*
 * Tests the export listing of teams, the results box text and its hand-placement line numbers, and
 * writing a listing to disk. Each ListingCase places people into a freshly cleared grid and
 * compares TeamListing's lines with the expected lines. The ResultsBox tests build a TeamState
 * alone. The TeamExport tests write into a temporary folder and read back the raw bytes.
 */
#include "output/TeamListing.h"

#include "session/Primary.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qc {
namespace {

namespace fs = std::filesystem;

using test::Person;

// One person to write into the grid at a given team and slot.
struct Placed {
    int team, slot;
    ProfileRecord person;
};

// A named listing scenario. The pool path feeds the heading line, and lines holds the whole
// expected listing without line endings.
struct ListingCase {
    const char* name;
    std::string poolPath;
    int teams, size;
    std::vector<Placed> placed;
    std::vector<std::string> lines;
};

void PrintTo(const ListingCase& c, std::ostream* os) {
    *os << c.name;
}

class TeamListingCases : public ::testing::TestWithParam<ListingCase> {};

// Each case starts from a fresh Primary, so no grid state carries over between cases.
TEST_P(TeamListingCases, ListsHeadingTeamsAndMembers) {
    const ListingCase& c = GetParam();
    Primary p;
    p.Pool.PoolPath = c.poolPath;
    p.Teams.TeamCount = static_cast<std::int16_t>(c.teams);
    p.Teams.TeamSize = static_cast<std::int16_t>(c.size);
    ASSERT_TRUE(ClearTeamGrid(p.Teams).ok());
    for (const Placed& placed : c.placed)
        p.Teams.TeamGrid.At(placed.team, placed.slot) = placed.person;
    EXPECT_EQ(TeamListing(p.Teams, p.Pool.PoolPath), c.lines);
}

// Heading prefix; the listing adds only the pool's file name, with no folders.
const std::string kFrom = "Calculated from Quorumcraft Pool File ";

// A 1×1 shape heads the listing "Most Suitable Person"; any other shape heads it "Team(s)". One
// team lists its members untabbed, with NONE for an empty slot. Several teams get "Team n"
// headings and tabbed members. Surrounding spaces are trimmed, and each control character,
// including each half of CRLF, becomes "?".
const ListingCase kCases[] = {
    {"BestEmployee",
     "/pools/General.qcp",
     1,
     1,
     {{0, 0, Person("Smith", "Anna", "Clerk")}},
     {"Most Suitable Person", "", kFrom + "General.qcp", "", "", "Smith, Anna (Clerk)"}},
    {"OneTeamOfFourWithAnEmptySlot",
     "General.qcp",
     1,
     4,
     {{0, 0, Person("Smith", "Anna", "")},
      {0, 1, Person("Jones", "Bob", "")},
      {0, 3, Person("Brown", "", "Manager")}},
     {"Team(s)", "", kFrom + "General.qcp", "", "", "Smith, Anna", "Jones, Bob", "NONE",
      "Brown (Manager)"}},
    {"ThreeTeamsOfOne",
     "/a/b/Staff.qcp",
     3,
     1,
     {{0, 0, Person("Smith", "Anna", "")}, {2, 0, Person("Brown", "Carl", "")}},
     {"Team(s)", "", kFrom + "Staff.qcp", "", "", "Team 1", "", "\tSmith, Anna", "", "", "Team 2",
      "", "\tNONE", "", "", "Team 3", "", "\tBrown, Carl"}},
    {"TwoTeamsOfTwo",
     "/pools/General.qcp",
     2,
     2,
     {{0, 0, Person("Smith", "Anna", "Clerk")},
      {0, 1, Person("Jones", "Bob", "")},
      {1, 0, Person("Brown", "Carl", "Manager")}},
     {"Team(s)", "", kFrom + "General.qcp", "", "", "Team 1", "", "\tSmith, Anna (Clerk)",
      "\tJones, Bob", "", "", "Team 2", "", "\tBrown, Carl (Manager)", "\tNONE"}},
    {"NamesOnly",
     "/pools/Names.qcp",
     1,
     2,
     {{0, 0, Person("  Smith ", "", "")}, {0, 1, Person("", "Anna", "")}},
     {"Team(s)", "", kFrom + "Names.qcp", "", "", "Smith", "Anna"}},
    {"ControlCharactersShowAsQuestionMarks",
     "/pools/Two\nLines\x7F.qcp",
     1,
     2,
     {{0, 0, Person("Sm\r\nith", "An\tna", "Cl\x01rk")}, {0, 1, Person("\x1F", "", "")}},
     {"Team(s)", "", kFrom + "Two?Lines?.qcp", "", "", "Sm??ith, An?na (Cl?rk)", "?"}},
};

// Uses each case's name as the test name.
INSTANTIATE_TEST_SUITE_P(Cases, TeamListingCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The results box is laid out from the same model, so it shows the same marks.
TEST(ResultsBox, ShowsControlCharactersAsQuestionMarks) {
    TeamState teams;
    teams.TeamCount = 1;
    teams.TeamSize = 1;
    ASSERT_TRUE(ClearTeamGrid(teams).ok());
    teams.TeamGrid.At(0, 0) = Person("A\r\nB", "", "\x7F");
    // CR and LF each become "?", and so does the character in the position field.
    EXPECT_EQ(ResultsTextOf(teams), "A??B (?)");
}

// The lines the box marks as placed by hand are those of the people placed by hand, with
// one team or several.
TEST(ResultsBox, TellsTheLinesOfThePeoplePlacedByHand) {
    // Runs once with a single team and once with three teams, since the two layouts put people on
    // different lines.
    for (const int count : {1, 3}) {
        SCOPED_TRACE(count);
        TeamState teams;
        teams.TeamCount = count;
        teams.TeamSize = 2;
        ASSERT_TRUE(ClearTeamGrid(teams).ok());
        for (int t = 0; t < count; ++t)
            for (int s = 0; s < 2; ++s) {
                teams.TeamGrid.At(t, s) = Person("P" + std::to_string(t) + std::to_string(s));
                // A place counts as recommended when t+s is even, so (0,1), (1,0) and (2,1) are by
                // hand. With three teams, (2,1) is emptied next, which leaves P01 and P10.
                teams.TeamGrid.SetRecommended(t, s, (t + s) % 2 == 0);
            }
        if (count > 1) // an empty place is no one's
            teams.TeamGrid.At(2, 1) = ProfileRecord{};
        std::vector<std::string> lines;
        const std::string text = ResultsTextOf(teams);
        // Splits on CRLF; the final piece, found when no CRLF follows, is taken to the end of the
        // text.
        for (std::size_t from = 0;;) {
            const std::size_t end = text.find("\r\n", from);
            lines.push_back(text.substr(from, end - from));
            if (end == std::string::npos)
                break;
            from = end + 2;
        }
        std::vector<std::string> marked;
        // ResultsLinesByHand returns line indexes into the text, which are resolved here to the
        // lines themselves.
        for (const int line : ResultsLinesByHand(teams))
            marked.push_back(lines.at(static_cast<std::size_t>(line)));
        const std::string tab = count > 1 ? "\t" : "";
        const std::vector<std::string> expected =
            count > 1 ? std::vector<std::string>{tab + "P01", tab + "P10"}
                      : std::vector<std::string>{"P01"};
        EXPECT_EQ(marked, expected);
    }
}

using TeamExport = test::TempFolder;

TEST_F(TeamExport, WritesWindows1252WithCrLfAfterEveryLineReplacingTheFile) {
    const fs::path file = dir_ / "Teams.txt";
    // Longer earlier content checks that the write truncates the file rather than leaving a tail
    // behind.
    std::ofstream(file) << "an older and much longer content that must go entirely\n";
    ASSERT_TRUE(WriteListing(file.string(), {"Team(s)", "", "\tMüller, Zoë", "\tNONE"}).ok());
    // Each non-ASCII letter becomes one byte, and CRLF follows every line, including the last.
    EXPECT_EQ(ReadBytes(file.string()), "Team(s)\r\n\r\n\tM\xFCller, Zo\xEB\r\n\tNONE\r\n");
}

TEST_F(TeamExport, FailureNamesTheFileAndLeavesNothingBehind) {
    // The parent folder does not exist, so the write must fail.
    const fs::path file = dir_ / "missing-folder" / "Teams.txt";
    const Status status = WriteListing(file.string(), {"Team(s)"});
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().file, file.string());
    // A failed write must leave no file at the path.
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
} // namespace qc
