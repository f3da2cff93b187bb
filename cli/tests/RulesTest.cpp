/*
 * Checks how the tool handles rules, using whole runs. Each test writes a pool and rules files,
 * calls Run with arguments, and compares the Outcome's status, standard output and standard error
 * with exact text. TeamsOf and TeamsOfCsv turn a printed listing or a teams CSV back into lists of
 * members per team, and AnyTeammatesAgain and InOneTeam test those lists against the rules. The
 * CliRules fixture makes a pool and the path of that pool's rules file in SetUp, before any test
 * writes to that path. The two parameterized suites reuse the fixture for conflicting rules and
 * for rules files that cannot be read.
 */
#include "cli/tests/CliRun.h"
#include "pool/AttributeSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

// The rules between people on the command line: the pool's own rules file, --rules,
// --no-rules and --apart-from-teams, the refusals, and the listing's rules.
namespace qc {
namespace {

namespace fs = std::filesystem;

using test::Cli;
using test::kFrom;
using test::Lines;
using test::Outcome;
using test::SplitLines;

// Every rules file the tests write starts with this header, and each rule row also ends in \r\n;
// the tests check that the tool leaves these bytes unchanged.
const std::string kRulesHeader = "rule,people\r\n";

// The teams of a listing or of a report: the members under each "Team N", in order.
std::vector<std::vector<std::string>> TeamsOf(const std::string& listing) {
    std::vector<std::vector<std::string>> teams;
    for (const std::string& line : SplitLines(listing)) {
        // Stops at the "Rules:" heading, because the rules after it are tab-indented too and would
        // otherwise join the last team as members.
        if (line == "Rules:")
            break;
        // Each "Team N" line opens a new team, and the tab-indented lines after it are that team's
        // members, with the tab cut off; tab lines before the first team are ignored.
        if (line.starts_with("Team ") && line != "Team(s)")
            teams.emplace_back();
        else if (!teams.empty() && line.starts_with("\t"))
            teams.back().push_back(line.substr(1));
    }
    return teams;
}

// The teams of a teams CSV as the tool prints it: each row's last name by its team.
std::vector<std::vector<std::string>> TeamsOfCsv(const std::string& csv) {
    std::vector<std::vector<std::string>> teams;
    std::vector<std::string> rows = SplitLines(csv);
    // Row 0 is the header, so reading starts at row 1; empty rows, such as one after a final line
    // break, are skipped.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        if (row.empty())
            continue;
        // The first cell is the 1-based team number, and last points just past the second comma.
        // For a row "2,a,P03,b", team is 2 and P03 goes into teams[1].
        const std::size_t team = std::stoul(row.substr(0, row.find(',')));
        const std::size_t last = row.find(',', row.find(',') + 1) + 1;
        // The list grows to the highest team number seen, so rows may come in any team order; a
        // number that never appears leaves an empty team.
        if (teams.size() < team)
            teams.resize(team);
        teams[team - 1].push_back(row.substr(last, row.find(',', last) - last));
    }
    return teams;
}

// Whether anyone shares a team in `later` with someone they shared one with in `earlier`.
bool AnyTeammatesAgain(const std::vector<std::vector<std::string>>& earlier,
                       const std::vector<std::vector<std::string>>& later) {
    // Each pair is stored once with a < b, so the same two people in either order give the same
    // key; the strict < also skips a member paired with themself.
    std::set<std::pair<std::string, std::string>> pairs;
    for (const auto& team : earlier)
        for (const std::string& a : team)
            for (const std::string& b : team)
                if (a < b)
                    pairs.emplace(a, b);
    // Any stored pair found together in a later team answers true at once.
    for (const auto& team : later)
        for (const std::string& a : team)
            for (const std::string& b : team)
                if (a < b && pairs.count({a, b}))
                    return true;
    return false;
}

bool InOneTeam(const std::vector<std::vector<std::string>>& teams, const std::string& a,
               const std::string& b) {
    // A team matches when the counts of a and b add up to 2. If a and b are the same label, a team
    // holding that label once also matches.
    return std::any_of(teams.begin(), teams.end(), [&](const auto& team) {
        return std::count(team.begin(), team.end(), a) + std::count(team.begin(), team.end(), b) ==
               2;
    });
}

// What the listing ends with when every rule is met.
std::string RulesMet(const std::vector<std::string>& rules) {
    // Two empty lines separate the rules block from the teams, just as they separate one team from
    // the next; each rule is listed tab-indented under "Rules:".
    std::vector<std::string> lines = {"", "", "Rules:", ""};
    for (const std::string& rule : rules)
        lines.push_back("\t" + rule);
    // When every rule is met, the block closes with "Broken rules: none" after two empty lines.
    lines.insert(lines.end(), {"", "", "Broken rules: none"});
    return Lines(lines);
}

// Without rules, fixed:2x2 puts P01 and P04 into team 1 and P02 and P03 into team 2, and
// leaves P05 out.
class CliRules : public Cli {
protected:
    void SetUp() override {
        // The base fixture's SetUp runs before the pool and its rules path are made.
        Cli::SetUp();
        pool_ = Pool(Numbered(5));
        // Tests switch on the pool's own rules by writing this file; a test that never writes it
        // runs the pool without rules.
        rulesFile_ = RulesPath(pool_);
    }

    std::string pool_;
    std::string rulesFile_;
};

// The recommend listing for fixed:2x2 with no rules. P05 is absent because two teams of two take
// four people.
const std::string kPlainListing = Lines({"Team(s)", "", kFrom + "Staff.qcp", "", "", "Team 1", "",
                                         "\tP01", "\tP04", "", "", "Team 2", "", "\tP02", "\tP03"});

TEST_F(CliRules, ThePoolsOwnRulesFileIsTakenAndListedAfterTheTeams) {
    // The run without a rules file comes first, so the later run shows what writing the file
    // changes.
    const Outcome plain = Run({"recommend", pool_, "--objective", "fixed:2x2"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(plain.out, kPlainListing);

    const std::string rules = kRulesHeader + "apart,P01,P04\r\n";
    WriteBytes(rulesFile_, rules);
    const Outcome o =
        Run({"recommend", pool_, "--objective", "fixed:2x2", "--export", Path("Teams.txt")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const auto teams = TeamsOf(o.out);
    EXPECT_EQ(teams.size(), 2u) << o.out;
    EXPECT_FALSE(InOneTeam(teams, "P01", "P04")) << o.out;
    EXPECT_TRUE(o.out.ends_with(RulesMet({"Keep apart: P01; P04"}))) << o.out;
    // The exported file holds the listing with each \n turned into \r\n. at moves on by 2, past
    // the inserted \r\n, so the same \n is not found again.
    std::string exported = o.out;
    for (std::size_t at = 0; (at = exported.find('\n', at)) != std::string::npos; at += 2)
        exported.replace(at, 1, "\r\n");
    EXPECT_EQ(ReadBytes(Path("Teams.txt")), exported);
    // The run reads the rules file and leaves it byte for byte as written.
    EXPECT_EQ(ReadBytes(rulesFile_), rules);

    // --no-rules: the listing of a pool without a rules file, byte for byte.
    const Outcome none = Run({"recommend", pool_, "--objective", "fixed:2x2", "--no-rules"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.err, "");
    EXPECT_EQ(none.out, kPlainListing);
}

// Rules the teams meet as they would be formed anyway change no team: the CSV is as it
// was, and the listing is the plain one with the rules after it.
TEST_F(CliRules, RulesThatChangeNoTeamOnlyAddToTheListing) {
    // The CSV from a run without rules, kept to compare with the run under rules.
    const Outcome csv = Run({"recommend", pool_, "--objective", "fixed:2x2", "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    // P01 and P04 already share team 1, and #2 names the second record, P02, who is in team 2, so
    // neither rule moves anyone.
    WriteBytes(rulesFile_, kRulesHeader + "together,P01,P04\r\napart,P04,#2\r\n");
    const Outcome o = Run({"recommend", pool_, "--objective", "fixed:2x2"});
    EXPECT_EQ(o.status, 0) << o.err;
    // The listing names #2 by its label, P02, and keeps the order of people given in the row.
    EXPECT_EQ(o.out, kPlainListing + RulesMet({"Keep together: P01; P04", "Keep apart: P04; P02"}));
    const Outcome csvWithRules = Run({"recommend", pool_, "--objective", "fixed:2x2", "--csv"});
    EXPECT_EQ(csvWithRules.status, 0) << csvWithRules.err;
    EXPECT_EQ(csvWithRules.out, csv.out);
}

TEST_F(CliRules, RulesOfAnotherFileTakeThePlaceOfThePoolsOwn) {
    // The pool's own file would keep P01 and P04 apart. --rules replaces it, so only the together
    // rule from the other file is listed.
    WriteBytes(rulesFile_, kRulesHeader + "apart,P01,P04\r\n");
    const std::string other = Path("Other rules.csv");
    WriteBytes(other, kRulesHeader + "together,P01,P02\r\n");
    const Outcome o = Run({"recommend", pool_, "--objective", "fixed:2x2", "--rules", other});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto teams = TeamsOf(o.out);
    EXPECT_TRUE(InOneTeam(teams, "P01", "P02")) << o.out;
    EXPECT_TRUE(o.out.ends_with(RulesMet({"Keep together: P01; P02"}))) << o.out;

    // Each refusal adds its arguments after "recommend POOL". Every one must exit 2, print nothing
    // on standard output, and print its message after the tool's name on standard error.
    struct Refusal {
        std::vector<std::string> arguments;
        std::string message;
    } refusals[] = {
        {{"--rules", other, "--no-rules"},
         "The options --rules and --no-rules exclude each other: give one of them, or neither "
         "for the pool's own rules file."},
        {{"--rules", Path("Missing.csv")},
         "Could not read the rules from " + Path("Missing.csv") + ": No such file or directory"},
        {{"--apart-from-teams", Path("Missing.csv")},
         "Could not read the earlier teams from " + Path("Missing.csv") +
             ": No such file or directory"},
        {{"--rules="}, "The option --rules needs a file name."},
        {{"--apart-from-teams="}, "The option --apart-from-teams needs a file name."},
        {{"--no-rules", "--no-rules"}, "The option --no-rules is given more than once."},
        {{"--rules", other, "--rules", other}, "The option --rules is given more than once."},
    };
    for (const Refusal& r : refusals) {
        std::vector<std::string> arguments = {"recommend", pool_};
        arguments.insert(arguments.end(), r.arguments.begin(), r.arguments.end());
        const Outcome refused = Run(arguments);
        EXPECT_EQ(refused.status, 2) << r.message;
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "quorumcraft-cli: " + r.message + "\n");
    }
}

// No output replaces a file the rules are read from.
TEST_F(CliRules, NoOutputReplacesARulesFile) {
    const std::string rules = kRulesHeader + "apart,P01,P04\r\n";
    WriteBytes(rulesFile_, rules);
    const std::string other = Path("Other.csv");
    WriteBytes(other, rules);
    // A teams CSV from an earlier run becomes the file that --apart-from-teams reads in the third
    // case.
    const Outcome earlier = Run({"recommend", pool_, "--objective", "fixed:2x2", "--csv"});
    ASSERT_EQ(earlier.status, 0) << earlier.err;
    const std::string teams = Path("Earlier.csv");
    WriteBytes(teams, earlier.out);
    // Each case makes one run both read and write the same file: the pool's rules file as
    // --export, the --rules file as --export, and the earlier-teams file as simulate's --log.
    struct Case {
        std::vector<std::string> arguments;
        std::string file;
        std::string reason;
    } cases[] = {
        {{"recommend", pool_, "--export", rulesFile_},
         rulesFile_,
         "this is the pool's rules file Staff.rules.csv, which writing would replace; choose "
         "another file"},
        {{"recommend", pool_, "--rules", other, "--export", other},
         other,
         "the rules are read from this file, which writing would replace; choose another file"},
        {{"simulate", pool_, "--apart-from-teams", teams, "--log", teams},
         teams,
         "the rules are read from this file, which writing would replace; choose another file"},
    };
    for (const Case& c : cases) {
        const Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, 2) << c.file;
        EXPECT_EQ(o.err, "quorumcraft-cli: " + c.file + ": " + c.reason + "\n");
        // After each refusal all three files keep their bytes, whichever file the case aimed at.
        EXPECT_EQ(ReadBytes(rulesFile_), rules);
        EXPECT_EQ(ReadBytes(other), rules);
        EXPECT_EQ(ReadBytes(teams), earlier.out);
    }
}

// The next round's teams from the teams CSV this tool wrote for the last: nobody gets a
// teammate of the last round again.
TEST_F(CliRules, NewTeammatesFromTheTeamsTheToolWrote) {
    // Seven for three teams of two: the greedy placement then finds new teammates for all.
    const std::string pool = Pool(Numbered(7), "Course.qcp");
    const std::string round1 = Path("Round 1.csv");
    // Round 1's CSV is printed and also exported; the printed text is parsed here, and the
    // exported file is what the next run reads.
    const Outcome first =
        Run({"recommend", pool, "--objective", "fixed:3x2", "--csv", "--export", round1});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(TeamsOfCsv(first.out).size(), 3u) << first.out;

    const std::string round2 = Path("Round 2.csv");
    // --apart-from-teams reads round 1's teams as rules that keep each team's members apart.
    const Outcome second = Run({"recommend", pool, "--objective", "fixed:3x2", "--apart-from-teams",
                                round1, "--csv", "--export", round2});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    const auto teams2 = TeamsOfCsv(second.out);
    EXPECT_EQ(teams2.size(), 3u) << second.out;
    EXPECT_FALSE(AnyTeammatesAgain(TeamsOfCsv(first.out), teams2)) << second.out;

    // Repeated, each file adds its teams; the listing names every rule.
    const Outcome third = Run({"recommend", pool, "--objective", "fixed:3x2", "--apart-from-teams",
                               round1, "--apart-from-teams", round2});
    EXPECT_EQ(third.status, 0) << third.err;
    const std::vector<std::string> lines = SplitLines(third.out);
    // Two files of three teams each give 3 + 3 = 6 Keep apart lines, one for each earlier team.
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& line) { return line.starts_with("\tKeep apart: "); }),
        6)
        << third.out;
    EXPECT_FALSE(AnyTeammatesAgain(TeamsOfCsv(first.out), TeamsOf(third.out))) << third.out;
    EXPECT_FALSE(AnyTeammatesAgain(teams2, TeamsOf(third.out))) << third.out;

    // A pool that has lost someone since: the earlier teams without them, told as a warning.
    std::vector<test::Member> later = Numbered(7);
    // The third record is removed, and its last name is what the warning quotes.
    const std::string gone = later[2].last;
    later.erase(later.begin() + 2);
    const std::string laterPool = Pool(later, "Course later.qcp");
    const Outcome fewer =
        Run({"recommend", laterPool, "--objective", "fixed:2x2", "--apart-from-teams", round1});
    EXPECT_EQ(fewer.status, 0) << fewer.err;
    // row counts round 1's CSV lines from 1, header included, up to the line holding the removed
    // name between commas; the warning names that row.
    int row = 0;
    for (const std::string& line : SplitLines(first.out)) {
        ++row;
        if (line.find("," + gone + ",") != std::string::npos)
            break;
    }
    EXPECT_EQ(fewer.err, "quorumcraft-cli: warning: " + round1 + ": Row " + std::to_string(row) +
                             ": \"" + gone + "\" is no longer in the pool; left out.\n");
}

// Each kind of conflict: exit 2, nothing printed or written, each conflict on standard
// error with its people, named as the rules file names them.
struct Conflict {
    // name labels each test instance, through PrintTo and through the suite's name generator.
    const char* name;
    std::string rules;                  // the rows after the header
    std::vector<std::string> arguments; // after "recommend POOL --objective fixed:2x2"
    std::vector<std::string> conflicts; // the lines after the first
};

// Googletest prints a parameter through a PrintTo overload found next to its type; printing only
// the name keeps failure output short.
void PrintTo(const Conflict& c, std::ostream* os) {
    *os << c.name;
}

class CliRulesConflict : public CliRules, public ::testing::WithParamInterface<Conflict> {};

TEST_P(CliRulesConflict, IsRefusedWithItsPeople) {
    const Conflict& c = GetParam();
    const std::string rules = kRulesHeader + c.rules;
    WriteBytes(rulesFile_, rules);
    // The --export target must not exist after a refusal, which shows that nothing was written.
    std::vector<std::string> arguments = {"recommend", pool_,      "--objective",
                                          "fixed:2x2", "--export", Path("Teams.txt")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome o = Run(arguments);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out, "");
    std::vector<std::string> expected = {
        "quorumcraft-cli: The rules cannot all be met, so no teams were recommended:"};
    expected.insert(expected.end(), c.conflicts.begin(), c.conflicts.end());
    EXPECT_EQ(o.err, Lines(expected));
    EXPECT_FALSE(fs::exists(Path("Teams.txt")));
    EXPECT_EQ(ReadBytes(rulesFile_), rules);
    // Simulate refuses them alike.
    arguments = {"simulate", pool_, "--objective", "fixed:2x2", "--seed", "1"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const Outcome simulated = Run(arguments);
    EXPECT_EQ(simulated.status, 2);
    EXPECT_EQ(simulated.out, "");
    EXPECT_EQ(simulated.err.substr(0, expected[0].size()), expected[0]);
}

// For example, three people kept together need a team of 3 while fixed:2x2 gives teams of 2. Three
// kept apart need 3 teams while there are 2. The last case lists three conflicts, one per line;
// the third comes from P01 and P02 being in both rules.
const Conflict kConflicts[] = {
    {"TogetherBiggerThanTeam",
     "together,P01,P02,P03\r\n",
     {},
     {"P01; P02 and P03 are kept together (Keep together: P01; P02; P03), which takes a team of "
      "3, and the teams have 2 places."}},
    {"ApartMoreThanTeams",
     "apart,P01,P02,#3\r\n",
     {},
     {"P01; P02 and P03 are kept apart (Keep apart: P01; P02; P03), which takes 3 teams, and "
      "there are 2."}},
    {"TogetherAndApart",
     "together,P01,P02\r\napart,P02,P01\r\n",
     {},
     {"P02 and P01 are kept together (Keep together: P01; P02) and kept apart (Keep apart: "
      "P02; P01)."}},
    {"PlacementBreaksRule",
     "apart,P01,P02\r\n",
     {"--place", "1:1", "--place", "1:2"},
     {"P01 and P02 are kept apart (Keep apart: P01; P02), but both are placed in team 1."}},
    {"NoRoomForTogether",
     "together,P03,P04\r\n",
     {"--place", "1:1", "--place", "2:2"},
     {"P03 and P04 are kept together (Keep together: P03; P04), which takes 2 places in one "
      "team, and no team has more than 1 left."}},
    {"EveryConflictOnALineOfItsOwn",
     "together,P01,P02,P03\r\napart,P01,P02,P04\r\n",
     {},
     {"P01; P02 and P03 are kept together (Keep together: P01; P02; P03), which takes a team of "
      "3, and the teams have 2 places.",
      "P01; P02 and P04 are kept apart (Keep apart: P01; P02; P04), which takes 3 teams, and "
      "there are 2.",
      "P01 and P02 are kept together (Keep together: P01; P02; P03) and kept apart (Keep apart: "
      "P01; P02; P04)."}},
};

// Each instance is named by its name field, so a failure reads as, for example,
// Kinds/CliRulesConflict.IsRefusedWithItsPeople/TogetherAndApart.
INSTANTIATE_TEST_SUITE_P(Kinds, CliRulesConflict, ::testing::ValuesIn(kConflicts),
                         [](const auto& info) { return std::string(info.param.name); });

// A rules file that cannot be read: exit 2 naming the file, the row and why; nothing
// printed or written, and the file as it was.
struct BadRules {
    const char* name;
    std::string bytes;
    // The reason starts with "Row N", counting the header as row 1.
    std::string reason; // after "Could not read the rules [of the pool] from FILE: "
};

void PrintTo(const BadRules& c, std::ostream* os) {
    *os << c.name;
}

class CliRefusesRules : public CliRules, public ::testing::WithParamInterface<BadRules> {};

TEST_P(CliRefusesRules, WithTheFileTheRowAndWhy) {
    const BadRules& c = GetParam();
    // Two people share the label "Kim" besides P01 to P04.
    const std::string pool =
        Pool({{"P01", "", ""}, {"P02", "", ""}, {"Kim", "", ""}, {"Kim", "", ""}}, "Staff.qcp");
    const std::string other = Path("Rules of another.csv");
    // Each bad file is tried once as the pool's own rules file and once through --rules, and the
    // opening words of the message differ between the two.
    for (const std::string& file : {rulesFile_, other}) {
        SCOPED_TRACE(file);
        WriteBytes(file, c.bytes);
        std::vector<std::string> arguments = {"recommend", pool,       "--objective",
                                              "fixed:2x2", "--export", Path("Teams.txt")};
        if (file == other)
            arguments.insert(arguments.end(), {"--rules", other});
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.out, "");
        const std::string doing = file == other ? "Could not read the rules from "
                                                : "Could not read the rules of the pool from ";
        EXPECT_EQ(o.err, "quorumcraft-cli: " + doing + file + ": " + c.reason + "\n");
        EXPECT_EQ(ReadBytes(file), c.bytes);
        EXPECT_FALSE(fs::exists(Path("Teams.txt")));
        // The file is removed, so the second pass through --rules does not also find the pool's
        // own file from the first pass.
        fs::remove(file);
    }
}

// #9 is refused because the pool holds four records, and "Kim" is refused because two records
// share it. The Garbage bytes are built with an explicit length of 10 so that the std::string
// keeps every byte after its first NUL.
const BadRules kBadRules[] = {
    {"AnotherProgramsCsv", "Last Name,First Name\r\nLee,Ann\r\n",
     "Row 1: \"Last Name\" starts no rules file, whose first row is the header \"rule,people\" "
     "or a rule (together or apart, then the people): is this a file of another kind?"},
    {"Garbage",
     std::string("\x7F"
                 "ELF\x02\x01\x01\x00\x00\x00",
                 10),
     "Row 1: a cell holds a NUL character: this is no text file (or it is UTF-16, which this "
     "file is never written in)"},
    {"NeitherKind", kRulesHeader + "maybe,P01,P02\r\n",
     "Row 2: \"maybe\" is no kind of rule: a row starts with together or apart"},
    {"ALabelTwoShare", kRulesHeader + "apart,P01,Kim\r\n",
     "Row 2: \"Kim\" is the name of 2 people (#3 and #4); tell them apart in the profile "
     "editor (a position, a name), or name the one meant by its record number, as #3"},
    {"ARowNamingNobody", kRulesHeader + "together,P01,Nobody\r\n",
     "Row 2: no one in the pool is named \"Nobody\""},
    {"OnePersonAlone", kRulesHeader + "together,P01\r\n",
     "Row 2: a rule to keep people together needs two people or more, and this one names "
     "\"P01\" alone"},
    {"ARecordThePoolHasNot", kRulesHeader + "apart,P01,#9\r\n",
     "Row 2: \"#9\" names no record: the pool holds 4 records, #1 to #4"},
};

// Instances are named by their name field, as in
// Files/CliRefusesRules.WithTheFileTheRowAndWhy/Garbage.
INSTANTIATE_TEST_SUITE_P(Files, CliRefusesRules, ::testing::ValuesIn(kBadRules),
                         [](const auto& info) { return std::string(info.param.name); });

// Someone who cannot be placed without breaking a rule stays out, and is told with the
// rule; the teams stand, exit 0. Of four in two teams of two, P04's turn comes last, in
// team 1 beside P01.
TEST_F(CliRules, SomeoneLeftOutForARuleIsTold) {
    const std::string pool = Pool(Numbered(4));
    WriteBytes(rulesFile_, kRulesHeader + "apart,P01,P04\r\n");
    const Outcome o = Run({"recommend", pool, "--objective", "fixed:2x2"});
    EXPECT_EQ(o.status, 0) << o.err;
    // The warning names the person left out and the rule. The listing shows NONE in the empty
    // place and still reports the rule as met.
    EXPECT_EQ(o.err, "quorumcraft-cli: warning: P04 was left without a place, as every place "
                     "left would break a rule: Keep apart: P01; P04.\n");
    EXPECT_EQ(o.out, Lines({"Team(s)", "", kFrom + "Staff.qcp", "", "", "Team 1", "", "\tP01",
                            "\tNONE", "", "", "Team 2", "", "\tP02", "\tP03"}) +
                         RulesMet({"Keep apart: P01; P04"}));
    // simulate gives the same warning on standard error.
    const Outcome simulated = Run({"simulate", pool, "--objective", "fixed:2x2", "--seed", "1"});
    EXPECT_EQ(simulated.status, 0) << simulated.err;
    EXPECT_EQ(simulated.err, o.err);
}

// simulate plays the teams formed under the rules, those recommend lists.
TEST_F(CliRules, SimulatePlaysTheTeamsFormedUnderTheRules) {
    WriteBytes(rulesFile_, kRulesHeader + "apart,P01,P04\r\n");
    const Outcome listed = Run({"recommend", pool_, "--objective", "fixed:2x2"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // One pass runs with the pool's rules file in effect and one with --no-rules; each compares
    // simulate's members, in order, with the teams of the matching listing.
    for (const char* rules : {"", "--no-rules"}) {
        std::vector<std::string> arguments = {"simulate",  pool_,    "--objective",
                                              "fixed:2x2", "--seed", "3"};
        if (*rules)
            arguments.push_back(rules);
        const Outcome o = Run(arguments);
        EXPECT_EQ(o.status, 0) << o.err;
        std::vector<std::string> members;
        // Lines starting with "P0" are taken as member lines and cut to the 3-character label.
        for (const std::string& line : SplitLines(o.out))
            if (line.starts_with("P0"))
                members.push_back(line.substr(0, 3));
        std::vector<std::string> expected;
        for (const auto& team : TeamsOf(*rules ? kPlainListing : listed.out))
            expected.insert(expected.end(), team.begin(), team.end());
        EXPECT_EQ(members, expected) << o.out;
    }
}

} // namespace
} // namespace qc
