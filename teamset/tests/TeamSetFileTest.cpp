/*
 * Tests the team-set text format and its files against one fixed expected text, the sample's. The
 * text tests write with TeamSetText and read with ParseTeamSet, then compare the result with the
 * set or check that a refusal starts with the expected line number and reason. Lines and Joined
 * split the text and rebuild it, so a test can cut, drop or replace whole lines. The disk tests
 * run in a temporary folder through WriteTeamSet and ReadTeamSet, and check that a refused write
 * leaves the existing file as it was and that errors carry the file's path.
 */
#include "teamset/TeamSetFile.h"

#include "Sample.h"
#include "pool/AttributeSet.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qc {
namespace {

// The sample's set, byte for byte: the format is what other sessions, and people, read.
const std::string kSampleText =
    "Quorumcraft team set 1\n"
    "saved,2026-03-14T09:30:00Z\n"
    "pool,/home/ann/Pools/Sales.qcp\n"
    "pool records,11\n"
    "objective,teams\n"
    "one team of,0\n"
    "placing,everyone\n"
    "everyone by,amount of teams\n"
    "amount of teams,3\n"
    "people per team,12\n"
    "strategic amount of teams,0\n"
    "strategic people per team,0\n"
    "structure slots,Clerk,,,Caf\xc3\xa9 \xe2\x82\xac,,,,,,,,\n"
    "structure,Clerk\n"
    "enabled,optEveryone,optAmountTeamsDesired,txtAmountTeamsDesired0,optSome,cboPosition0,"
    "cboPosition11\n"
    "aim,total\n"
    "teams,3,3\n"
    "grid,3,3\n"
    "placed,1,1,by hand,1,b729ce1625a2e47b,\"Lee, Ann (Clerk)\"\n"
    "placed,2,3,by hand,6,3fbdd09931dcafc2,\"Wu, Po\"\n"
    "placed,1,2,recommended,2,9447ede0c3585c57,\"Kim, Bo\"\n"
    "placed,2,1,recommended,3,8c0dc1ef03788cab,\"M\xc3\xbcller, J\xc3\xb6rg (Caf\xc3\xa9 "
    "\xe2\x82\xac)\"\n"
    "placed,2,2,recommended,4,5b4953769d433e61,\"O\"\"Neil, Sam\"\n"
    "placed,3,2,recommended,5,8d4a01c9c4cd5690,\"Doe, Jr, Jon\"\n"
    "placed,3,3,recommended,7,3fbdd09931dcafc2,\"Wu, Po\"\n"
    "not placed,8,99c8f68e32972b04,\"Sun, Li\"\n"
    "not placed,10,6dfcac4ce9aa9894,\"Tab\\x09by\"\n"
    "rule,together,\"Lee, Ann (Clerk)\",\"Kim, Bo\"\n"
    "rule,apart,#6,#7\n"
    "rule,apart,\"M\xc3\xbcller, J\xc3\xb6rg (Caf\xc3\xa9 \xe2\x82\xac)\",#9,\"O\"\"Neil, "
    "Sam\"\n"
    "rule,together,\"Tab\\x09by\",\"Sun, Li\"\n"
    "end,people,9,rules,4\n";

// Splits only at '\n'. A last piece without a break is dropped, and a '\r' stays inside its line.
// For kSampleText this yields its 32 lines, with line k at index k - 1.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

// Every line gets a break, the last one included, so Joined(Lines(t)) gives back t for any text
// that ends in a break.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The sample must write exactly these bytes, not merely text that reads back the same.
TEST(TeamSetFile, SampleWritesThisText) {
    EXPECT_EQ(TeamSetText(test::Sample().Set()), kSampleText);
}

// Every objective the dialog can hold, every aim and shape: read back as written.
TEST(TeamSetFile, WhatIsWrittenReadsBackTheSame) {
    // Built once; each case takes a fresh copy of its set, so one case's change never reaches the
    // next.
    const test::Sample sample;
    const struct {
        const char* name;
        std::function<void(TeamSet&)> change;
    } cases[] = {
        {"the sample", [](TeamSet&) {}},
        {"the best employee",
         [](TeamSet& s) {
             s.Objective = Objective{};
             s.Aim = TeamSetAim::Balanced;
         }},
        {"the best team of 999",
         [](TeamSet& s) {
             s.Objective = Objective{};
             s.Objective.OnePerson = false;
             s.Objective.Single = true;
             s.Objective.OneTeamOf = 999;
             s.Objective.ControlEnabled.txtOneTeamOf = true;
             s.Objective.ControlEnabled.cboPosition.fill(true);
         }},
        {"strategically, by people per team",
         [](TeamSet& s) {
             s.Objective.Everyone = false;
             s.Objective.Some = true;
             s.Objective.ByAmountTeams = false;
             s.Objective.ByPeoplePerTeam = true;
             s.Objective.SomeAmountTeamsDesired = 4;
             s.Objective.SomePeoplePerTeam = 5;
             // Twelve characters is the longest position the format keeps; thirteen is refused in
             // the cases further down.
             s.Objective.Structure = {"Clerk", "Caf\xc3\xa9 \xe2\x82\xac", "Clerk", "123456789012"};
             s.Objective.ControlEnabled = ObjectiveControls{};
             s.Objective.ControlEnabled.cboPosition.fill(false);
         }},
        {"the grid larger than the shape",
         [](TeamSet& s) {
             // The grid stays 3 by 3 while the shape shrinks to 2 by 2. A grid smaller than the
             // shape is refused, but a larger one must read back unchanged.
             s.TeamCount = 2;
             s.TeamSize = 2;
         }},
        {"the last second of a year",
         [](TeamSet& s) {
             using namespace std::chrono;
             s.Saved = sys_days{year{2099} / December / 31} + hours{23} + minutes{59} + seconds{59};
         }},
        {"a path with a comma, a quote and a byte that is not UTF-8",
         [](TeamSet& s) { s.PoolPath = "/srv/\"Team, A\"/\xff\\x.qcp"; }},
    };
    for (const auto& c : cases) {
        TeamSet set = sample.Set();
        c.change(set);
        // A round trip: the parsed set must equal the changed set it was written from.
        const auto read = ParseTeamSet(TeamSetText(set));
        // ASSERT stops the test at the first case that fails to parse, so its error is the one
        // reported.
        ASSERT_TRUE(read) << c.name << ": " << read.error().reason;
        EXPECT_EQ(*read, set) << c.name;
    }
}

TEST(TeamSetFile, AnEmptySetReadsBack) {
    const test::Sample sample;
    // A default team state, with the table holding a single record that is never placed.
    const TeamState nobody;
    const auto set = TeamSetOf({"/p/Empty.qcp",
                                ProfileTable(1),
                                Objective{},
                                TeamSetAim::Balanced,
                                nobody,
                                {},
                                {},
                                sample.Saved});
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->People.empty());
    const std::string text = TeamSetText(*set);
    // The empty state is written as one team of one place, with no person or rule lines and zero
    // counts in the end line.
    EXPECT_NE(text.find("\nteams,1,1\ngrid,1,1\nend,people,0,rules,0\n"), std::string::npos)
        << text;
    const auto read = ParseTeamSet(text);
    ASSERT_TRUE(read) << read.error().reason;
    EXPECT_EQ(*read, *set);
}

// What an editor leaves: a byte-order mark, CR LF line ends, upper-case hash digits.
TEST(TeamSetFile, WhatAnEditorLeavesIsTaken) {
    const TeamSet set = test::Sample().Set();
    std::string crlf;
    // Rebuilds the whole sample with CR LF after every line, the last included.
    for (const std::string& line : Lines(kSampleText))
        crlf += line + "\r\n";
    std::string upper = kSampleText;
    const std::size_t hash = upper.find("b729ce1625a2e47b");
    upper.replace(hash, 16, "B729CE1625A2E47B");
    // Only the final break is dropped, and the last line must still count as complete.
    const std::string withoutLastBreak = kSampleText.substr(0, kSampleText.size() - 1);
    // The byte-order mark is put in front of the sample text; every variant must read back as the
    // same set.
    for (const std::string& text : {"\xEF\xBB\xBF" + kSampleText, crlf, upper, withoutLastBreak}) {
        const auto read = ParseTeamSet(text);
        ASSERT_TRUE(read) << read.error().reason;
        EXPECT_EQ(*read, set);
    }
}

// A file cut short anywhere, as a copy that stopped midway leaves it, is refused: no
// prefix of a set is a set.
TEST(TeamSetFile, EveryCutIsRefused) {
    // Tries every prefix from the empty one up to the one lacking its last two bytes. The prefix
    // lacking only the final break is left out, because the test above accepts it.
    for (std::size_t n = 0; n + 1 < kSampleText.size(); ++n) {
        const auto read = ParseTeamSet(kSampleText.substr(0, n));
        ASSERT_FALSE(read) << "cut after " << n << " bytes";
        // rfind at position 0 tests that the reason starts with "line ", so every cut names a
        // line.
        EXPECT_EQ(read.error().reason.rfind("line ", 0), 0u) << read.error().reason;
    }
    EXPECT_EQ(ParseTeamSet(kSampleText.substr(0, kSampleText.find("\nend,"))).error().reason,
              "line 32: the file ends before its \"end\" line: it was cut short");
}

// Removing any one of the 32 lines, whether the header, a person, a rule or the end, must make the
// text unreadable.
TEST(TeamSetFile, EveryLineMissingIsRefused) {
    const std::vector<std::string> lines = Lines(kSampleText);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::vector<std::string> without = lines;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(k));
        EXPECT_FALSE(ParseTeamSet(Joined(without))) << "without line " << k + 1;
    }
}

// Each fault is refused naming its line and why; a line is replaced (or, for line 0,
// added at the end).
TEST(TeamSetFile, WhatItDoesNotKnowIsRefused) {
    const struct {
        const char* name;
        // A one-based line of the sample, or 0 to add the replacement after the end line.
        int line;
        const char* with;
        // Compared as a prefix, so a case may give only the start of a long reason, as the far
        // newer version does.
        const char* reason;
    } cases[] = {
        {"a newer version", 1, "Quorumcraft team set 2",
         "line 1: the teams were saved by a newer Quorumcraft, as team set version 2; this one "
         "reads version 1 and older"},
        {"a far newer version", 1, "Quorumcraft team set 99999999999",
         "line 1: the teams were saved by a newer Quorumcraft, as team set version 99999999999"},
        {"no version", 1, "Quorumcraft team set 1.1",
         "line 1: \"1.1\" is no version of a team set"},
        {"another file", 1, "rule,people",
         "line 1: this is no Quorumcraft team set, whose first line is \"Quorumcraft team set "
         "1\""},
        {"a line out of its place", 3, "pool records,11",
         "line 3: a \"pool\" line stands here, and this line is \"pool records\""},
        {"an unknown line", 17, "shape,3,3",
         "line 17: a \"teams\" line stands here, and this line is \"shape\""},
        {"an unknown line among the people", 20, "seated,2,3,by hand,6,3fbdd09931dcafc2,Wu",
         "line 20: a line of people, rules or the end stands here, and this line is "
         "\"seated\""},
        {"a field too many", 16, "aim,total,fast",
         "line 16: a \"aim\" line holds 1 field after its key, and this one 2"},
        {"a time that is none", 2, "saved,2026-02-30T09:30:00Z",
         "line 2: \"2026-02-30T09:30:00Z\" is no time of saving"},
        {"a local time", 2, "saved,2026-03-14T09:30:00+01:00",
         "line 2: \"2026-03-14T09:30:00+01:00\" is no time of saving"},
        {"too many records", 4, "pool records,100001",
         "line 4: the pool's records 100001 lies outside 0 to 100000"},
        {"a box of four digits", 9, "amount of teams,1000",
         "line 9: the amount of teams 1000 lies outside 0 to 999"},
        {"a negative box", 10, "people per team,-1",
         "line 10: the people per team \"-1\" is no whole number"},
        {"an unknown kind", 5, "objective,best",
         "line 5: the objective is \"employee\", \"team\" or \"teams\", not \"best\""},
        {"eleven structure lists", 13, "structure slots,Clerk,,,,,,,,,,",
         "line 13: a \"structure slots\" line holds 12 fields after its key, and this one 11"},
        {"a position too long", 14, "structure,1234567890123",
         "line 14: \"1234567890123\" is no position"},
        {"an unknown control", 15, "enabled,cmdPlace", "line 15: \"cmdPlace\" is no control"},
        {"a structure list past the last", 15, "enabled,cboPosition12",
         "line 15: \"cboPosition12\" is no control"},
        {"an unknown aim", 16, "aim,fair",
         "line 16: the aim is \"balanced\" or \"total\", not \"fair\""},
        {"no team", 17, "teams,0,3", "line 17: the shape's teams 0 lies outside 1 to 32767"},
        {"a grid too large", 18, "grid,200,200",
         "line 18: 200 teams of 200 make 40000 places; at most 32767 places are possible."},
        {"a grid smaller than the shape", 18, "grid,3,2",
         "line 18: the grid's places a team 2 lies outside 3 to 32767"},
        {"a team beyond the grid", 19, "placed,4,1,by hand,1,b729ce1625a2e47b,x",
         "line 19: the team 4 lies outside 1 to 3"},
        {"a mark of another kind", 19, "placed,1,1,manual,1,b729ce1625a2e47b,x",
         "line 19: the mark of a placed person is \"by hand\" or \"recommended\", not "
         "\"manual\""},
        {"a place taken twice", 21, "placed,1,1,recommended,2,9447ede0c3585c57,x",
         "line 21: team 1 place 1 is taken by line 19 already"},
        {"a record twice", 21, "placed,1,3,recommended,1,9447ede0c3585c57,x",
         "line 21: record 1 is in play on line 19 already"},
        {"a record beyond the pool", 26, "not placed,12,99c8f68e32972b04,x",
         "line 26: the record number 12 lies outside 1 to 11"},
        {"record 0", 26, "not placed,0,99c8f68e32972b04,x",
         "line 26: the record number 0 lies outside 1 to 11"},
        {"a hash cut short", 26, "not placed,8,99c8f68e32972b0,x",
         "line 26: \"99c8f68e32972b0\" is no record hash"},
        {"a rule of one", 29, "rule,apart,#6", "line 29: a rule names two people or more"},
        {"a person twice in a rule", 29, "rule,apart,#6,#6",
         "line 29: \"#6\" is named twice in one rule"},
        {"a rule past the pool", 29, "rule,apart,#6,#12",
         "line 29: \"#12\" names no record of the pool's 11"},
        {"a kind of rule unknown", 29, "rule,near,#6,#7",
         "line 29: the kind of rule is \"together\" or \"apart\", not \"near\""},
        {"people after the rules", 29, "not placed,9,99c8f68e32972b04,x",
         "line 29: the people stand before the rules"},
        {"a count that does not match", 32, "end,people,10,rules,4",
         "line 32: the file counts 10 people and 4 rules, and holds 9 and 4: lines were lost "
         "or added"},
        {"an end of another form", 32, "end,9,4",
         "line 32: the end line reads \"end,people,N,rules,N\""},
        {"a quote out of place", 30, "rule,apart,Lee \"A\",#9",
         "line 30: field 3: a quote stands only around a whole field"},
        {"something after the end", 0, "placed,1,3,by hand,9,0000000000000000,x",
         "line 33: the file goes on after its end line"},
        {"an empty line after the end", 0, "", "line 33: the file goes on after its end line"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines = Lines(kSampleText);
        if (c.line == 0)
            lines.push_back(c.with);
        else
            lines[static_cast<std::size_t>(c.line) - 1] = c.with;
        const auto read = ParseTeamSet(Joined(lines));
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().reason.rfind(c.reason, 0), 0u)
            << c.name << ": " << read.error().reason;
        // The error comes from text rather than a file, so it names no file; ReadTeamSet fills
        // that in, as the disk tests show.
        EXPECT_TRUE(read.error().file.empty()) << c.name;
    }
}

TEST(TeamSetFile, GarbageIsRefused) {
    // The bytes of one encoded pool record; the expected reason shows that they hold a NUL, so the
    // parser must refuse them before trying to read them as lines.
    std::array<char, ProfileRecordSize> record{};
    EncodeProfile(test::Person("Lee", "Ann"), record);
    std::string random(4096, '\0');
    std::mt19937 bits(7);
    for (char& c : random)
        c = static_cast<char>(bits());
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"nothing", "", "line 1: this is no Quorumcraft team set"},
        {"a pool", std::string(record.data(), record.size()), "line 1: the file holds a NUL byte"},
        {"random bytes", random, "line 1: "},
        {"a rules file", "\xEF\xBB\xBFrule,people\r\ntogether,#1,#2\r\n",
         "line 1: this is no Quorumcraft team set"},
        {"UTF-16", std::string("Q\0u\0o\0", 6), "line 1: the file holds a NUL byte"},
        {"Windows-1252",
         "Quorumcraft team set 1\nsaved,2026-03-14T09:30:00Z\npool,/M\xfcller.qcp\n",
         "line 3: a byte that is not UTF-8"},
    };
    for (const auto& c : cases) {
        const auto read = ParseTeamSet(c.bytes);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().reason.rfind(c.reason, 0), 0u)
            << c.name << ": " << read.error().reason;
    }
}

// Takes Path, WriteBytes, ReadBytes and Names from TempFolder, so each test runs in a folder of
// its own.
class TeamSetFileOnDisk : public test::TempFolder {};

TEST_F(TeamSetFileOnDisk, SavedSetOpensAgain) {
    const TeamSet set = test::Sample().Set();
    const std::string path = Path("Monday.qct");
    // An earlier file under the same name must be replaced completely.
    WriteBytes(path, "the old version");
    ASSERT_TRUE(WriteTeamSet(path, set));
    // What lands on disk is exactly the text that TeamSetText gives for the same set.
    EXPECT_EQ(ReadBytes(path), kSampleText);
    EXPECT_EQ(Names(), std::vector<std::string>{"Monday.qct"}); // no temporary file left
    const auto read = ReadTeamSet(path);
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(*read, set);
}

TEST_F(TeamSetFileOnDisk, ARefusalNamesTheFileAndTheLine) {
    const std::string path = Path("Cut.qct");
    WriteBytes(path, kSampleText.substr(0, kSampleText.find("\nrule,")));
    const auto read = ReadTeamSet(path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Message(),
              path + ": line 28: the file ends before its \"end\" line: it was cut short");

    // A missing file and a folder are both refused, and each error names the path that was asked
    // for.
    const auto missing = ReadTeamSet(Path("None.qct"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().file, Path("None.qct"));
    std::filesystem::create_directory(Path("Folder.qct"));
    const auto folder = ReadTeamSet(Path("Folder.qct"));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().file, Path("Folder.qct"));
}

// Saving over the pool the set names, or a file of it, would lose the pool: refused, and
// the file stays as it was.
TEST_F(TeamSetFileOnDisk, ThePoolsOwnFilesAreRefused) {
    TeamSet set = test::Sample().Set();
    // Puts the pool inside the temporary folder, so the refusal is checked against real files that
    // sit beside it.
    set.PoolPath = Path("Sales.qcp");
    // The pool file itself and the attribute and rules files whose paths derive from it are each
    // tried as the target.
    for (const std::string& own :
         {set.PoolPath, AttributePath(set.PoolPath), RulesPath(set.PoolPath)}) {
        WriteBytes(own, "keep me");
        const Status saved = WriteTeamSet(own, set);
        ASSERT_FALSE(saved) << own;
        EXPECT_NE(saved.error().reason.find("which writing would replace"), std::string::npos)
            << saved.error().reason;
        // The refusal comes before any write, so the target's content is untouched.
        EXPECT_EQ(ReadBytes(own), "keep me");
    }
}

// A set the file cannot hold is refused before anything is written, naming why.
TEST_F(TeamSetFileOnDisk, ASetThatWouldNotOpenAgainIsNotWritten) {
    const std::string path = Path("Monday.qct");
    WriteBytes(path, "the old version");
    const struct {
        const char* name;
        std::function<void(TeamSet&)> change;
        const char* reason;
    } cases[] = {
        {"a position of thirteen characters",
         [](TeamSet& s) { s.Objective.Structure = {"1234567890123"}; },
         "the teams cannot be saved as a team set: line 14: \"1234567890123\" is no position"},
        {"a rule of one",
         [](TeamSet& s) {
             s.Rules.push_back({RuleKind::Apart, {"#1"}});
         },
         "the teams cannot be saved as a team set: line 32: a rule names two people or more"},
        {"two kinds of objective at once", [](TeamSet& s) { s.Objective.OnePerson = true; },
         "the teams cannot be saved as a team set: they would read back otherwise"},
    };
    // The first two cases are refused because the written text would not parse, naming the line it
    // would stand on. The third writes text that parses, but into a different set.
    for (const auto& c : cases) {
        TeamSet set = test::Sample().Set();
        c.change(set);
        const Status saved = WriteTeamSet(path, set);
        ASSERT_FALSE(saved) << c.name;
        EXPECT_EQ(saved.error().reason.rfind(c.reason, 0), 0u)
            << c.name << ": " << saved.error().reason;
        // Every refusal leaves the earlier file's bytes exactly as they were.
        EXPECT_EQ(ReadBytes(path), "the old version") << c.name;
    }
}

} // namespace
} // namespace qc
