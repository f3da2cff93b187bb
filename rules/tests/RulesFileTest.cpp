/*
 * Tests the rules file kept beside a pool file. RulesCsv writes a header and one row per rule,
 * naming each person by their own label or else #k, and ParseRules uses PersonNames to read such
 * bytes back into the same RuleSet. RulesPath derives the file's name from the pool's path, and
 * ReadRulesFile treats a missing file as no rules. WriteRulesFile checks every rule before
 * writing, replaces the file through a temporary file under a lock, and leaves the old file as it
 * was when it refuses.
 */
#include "rules/RulesFile.h"

#include "pool/AttributeSet.h"
#include "support/Pools.h"
#include "support/RulePrint.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qc {
namespace {

namespace fs = std::filesystem;
using test::Person;

// 1 Lee, Ann; 2 Kim, Bo; 3 Sun, Li (Clerk); 4 and 5 Wu, Po (shared); 6 blank; 7 -Dash;
// 8 "Ng, Al (=X)"; 9 Müller, Jö.
std::vector<ProfileRecord> Pool() {
    return {Person("Lee", "Ann"), Person("Kim", "Bo"),      Person("Sun", "Li", "Clerk"),
            Person("Wu", "Po"),   Person("Wu", "Po"),       ProfileRecord{},
            Person("-Dash"),      Person("Ng", "Al", "=X"), Person("Müller", "Jö")};
}

const std::string kBom = "\xEF\xBB\xBF";

// The shared label Wu, Po (records 4 and 5) and the blank record 6 are written as #4, #5 and #6.
// The label starting with - gets an apostrophe, while =X inside a quoted cell needs none, as the
// cell does not start with it. An empty rule set still writes the byte order mark and header, and
// reads back as empty.
TEST(RulesFile, WritesEachRuleARowByOwnLabelsElseRecordNumbersAndReadsThemBack) {
    const std::vector<ProfileRecord> pool = Pool();
    const PersonNames names(pool);
    const RuleSet rules = {
        {RuleKind::Together, {1, 2}},
        {RuleKind::Apart, {3, 4, 5, 6}},
        {RuleKind::Apart, {7, 8, 9, 1}},
    };
    const std::string bytes = RulesCsv(rules, names);
    EXPECT_EQ(bytes, kBom + "rule,people\r\n"
                            "together,\"Lee, Ann\",\"Kim, Bo\"\r\n"
                            "apart,\"Sun, Li (Clerk)\",#4,#5,#6\r\n"
                            "apart,'-Dash,\"Ng, Al (=X)\",\"Müller, Jö\",\"Lee, Ann\"\r\n");
    auto back = ParseRules(bytes, names);
    ASSERT_TRUE(back) << back.error().reason;
    EXPECT_EQ(*back, rules);

    EXPECT_EQ(RulesCsv({}, names), kBom + "rule,people\r\n");
    auto none = ParseRules(RulesCsv({}, names), names);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

struct AcceptCase {
    const char* name;
    std::string bytes;
    RuleSet rules;
};

void PrintTo(const AcceptCase& c, std::ostream* os) {
    *os << c.name;
}

class Accepts : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(Accepts, ReadsWhatASpreadsheetOrAPersonMakesOfTheFile) {
    const AcceptCase& c = GetParam();
    const std::vector<ProfileRecord> pool = Pool();
    auto rules = ParseRules(c.bytes, PersonNames(pool));
    ASSERT_TRUE(rules) << rules.error().reason;
    EXPECT_EQ(*rules, c.rules);
}

// The header is optional and may be in any letter case; extra empty cells and blank lines are
// ignored, and semicolons work as in the CSV reader. Bytes with no byte order mark are still read
// as UTF-8.
const AcceptCase kAccepts[] = {
    {"WithoutHeader", "together,\"Lee, Ann\",#2\n", {{RuleKind::Together, {1, 2}}}},
    {"HeaderAloneInAnyCase", "RULE,People\r\n", {}},
    {"HeaderWithMoreCells", "Rule,People,,,\r\napart,#1,#2,,\r\n", {{RuleKind::Apart, {1, 2}}}},
    {"KindInAnyCase",
     "rule,people\r\nApart,#1,#2\r\nTOGETHER,#3,#9\r\n",
     {{RuleKind::Apart, {1, 2}}, {RuleKind::Together, {3, 9}}}},
    {"PaddedRowsAndBlankLines",
     "rule,people\r\n\r\napart,,#1,,#2,,\r\n,,,\r\n",
     {{RuleKind::Apart, {1, 2}}}},
    {"Semicolons", "rule;people\r\napart;Lee, Ann;Kim, Bo\r\n", {{RuleKind::Apart, {1, 2}}}},
    {"SpacesAround",
     "rule , people\r\n apart , \"Lee, Ann\" , #3 \r\n",
     {{RuleKind::Apart, {1, 3}}}},
    {"ByteOrderMarkMissing",
     "rule,people\r\napart,\"Müller, Jö\",#1\r\n",
     {{RuleKind::Apart, {9, 1}}}},
    {"Empty", "", {}},
};

INSTANTIATE_TEST_SUITE_P(RulesFile, Accepts, ::testing::ValuesIn(kAccepts),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefuseCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

void PrintTo(const RefuseCase& c, std::ostream* os) {
    *os << c.name;
}

class Refuses : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(Refuses, RefusesTheFileNamingTheRow) {
    const RefuseCase& c = GetParam();
    const std::vector<ProfileRecord> pool = Pool();
    auto rules = ParseRules(c.bytes, PersonNames(pool));
    ASSERT_FALSE(rules);
    EXPECT_EQ(rules.error().reason, c.reason);
}

// Only the first row may be the header: in HeaderLater it is row 2 and is read as an unknown kind.
// A first row that is neither header nor rule gets a reason asking whether the file is of another
// kind, while later unknown kinds get the shorter one. PersonTwice names the duplicate by the text
// of its second mention, #1, though the first was Lee, Ann. OnePerson is row 3 because the blank
// line still counts.
const RefuseCase kRefusals[] = {
    {"UnknownLabel", "rule,people\r\napart,#1,#2\r\ntogether,\"Lee, Ann\",\"Lee, Bo\"\r\n",
     "Row 3: no one in the pool is named \"Lee, Bo\""},
    {"SharedLabel", "rule,people\r\napart,\"Wu, Po\",#1\r\n",
     "Row 2: \"Wu, Po\" is the name of 2 people (#4 and #5); tell them apart in the profile "
     "editor (a position, a name), or name the one meant by its record number, as #4"},
    {"BeyondThePool", "rule,people\r\napart,#1,#10\r\n",
     "Row 2: \"#10\" names no record: the pool holds 9 records, #1 to #9"},
    {"OnePerson", "rule,people\r\n\r\ntogether,#1,,\r\n",
     "Row 3: a rule to keep people together needs two people or more, and this one names "
     "\"Lee, Ann\" alone"},
    {"NoPeople", "rule,people\r\napart\r\n",
     "Row 2: a rule to keep people apart needs two people or more, and this one names nobody"},
    {"PersonTwice", "rule,people\r\napart,\"Lee, Ann\",#2,#1\r\n",
     "Row 2: \"#1\" is named twice in one rule"},
    {"UnknownKind", "rule,people\r\napart,#1,#2\r\napartt,#1,#2\r\n",
     "Row 3: \"apartt\" is no kind of rule: a row starts with together or apart"},
    {"KindMissing", "rule,people\r\n,#1,#2\r\n",
     "Row 2: the first cell, which says the kind of rule (together or apart), is empty"},
    {"HeaderLater", "apart,#1,#2\r\nrule,people\r\n",
     "Row 2: \"rule\" is no kind of rule: a row starts with together or apart"},
    {"PeopleCsv", "\xEF\xBB\xBFLast Name,First Name,Position\r\nLee,Ann,\r\n",
     "Row 1: \"Last Name\" starts no rules file, whose first row is the header \"rule,people\" "
     "or a rule (together or apart, then the people): is this a file of another kind?"},
    {"TeamsCsv", "\xEF\xBB\xBFTeam,Slot,Last Name,First Name,Position,Record\r\n1,1,Lee,Ann,,1\r\n",
     "Row 1: \"Team\" starts no rules file, whose first row is the header \"rule,people\" or a "
     "rule (together or apart, then the people): is this a file of another kind?"},
    {"Binary",
     std::string("\x7F"
                 "ELF\x02\x01\x01\0\0\0",
                 10),
     "Row 1: a cell holds a NUL character: this is no text file (or it is UTF-16, which this "
     "file is never written in)"},
    {"Garbage", "\x93\xA7\x01\xFE,\xFF",
     "Row 1: the byte 0x93 is not UTF-8; save the file as UTF-8 text"},
    {"HugeCell", "rule,people\r\napart,#1," + std::string(5000, 'x') + "\r\n",
     "Row 2: a cell holds more than 4096 bytes, which no cell of this file needs"},
};

INSTANTIATE_TEST_SUITE_P(RulesFile, Refuses, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Each test works on the rules path of a pool file named Sales.qcp in its own folder. names is
// built from pool, which works because members are built in the order they are declared and pool
// comes first.
class RulesFileOnDisk : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        path = RulesPath(Path("Sales.qcp"));
    }
    std::string path;
    std::vector<ProfileRecord> pool = Pool();
    PersonNames names{pool};
};

TEST_F(RulesFileOnDisk, LiesBesideThePoolNamedAfterIt) {
    // Only the last extension is replaced, so dots in folder names or in the stem stay, and a path
    // with no extension simply gains the suffix.
    EXPECT_EQ(fs::path(path).filename(), "Sales.rules.csv");
    EXPECT_EQ(fs::path(RulesPath("/a/b.c/My.Pool.qcp")), fs::path("/a/b.c/My.Pool.rules.csv"));
    EXPECT_EQ(RulesPath("Pool"), "Pool.rules.csv");
}

TEST_F(RulesFileOnDisk, NoFileIsNoRules) {
    auto rules = ReadRulesFile(path, names);
    ASSERT_TRUE(rules) << rules.error().Message();
    EXPECT_TRUE(rules->empty());
}

TEST_F(RulesFileOnDisk, WritesUnderTheLockThroughATemporaryFileAndReadsBack) {
    const RuleSet rules = {{RuleKind::Apart, {9, 4, 2}}, {RuleKind::Together, {1, 3}}};
    ASSERT_TRUE(WriteRulesFile(path, rules, names));
    // The lock file went with the lock, the temporary file with the rename.
    EXPECT_EQ(Names(), std::vector<std::string>{"Sales.rules.csv"});
    EXPECT_EQ(ReadBytes(path), RulesCsv(rules, names));
    auto back = ReadRulesFile(path, names);
    ASSERT_TRUE(back) << back.error().Message();
    EXPECT_EQ(*back, rules);

    // Written again over the old file, shorter.
    ASSERT_TRUE(WriteRulesFile(path, {rules[1]}, names));
    // The bytes are compared whole, so no tail of the longer file may remain.
    EXPECT_EQ(ReadBytes(path), RulesCsv({rules[1]}, names));
}

TEST_F(RulesFileOnDisk, RefusalsNameTheFileAndTheRowAndLeaveTheFileAsItWas) {
    const std::string bytes = "rule,people\r\napart,#1,#2\r\napart,\"Wu, Po\",#1\r\n";
    WriteBytes(path, bytes);
    auto rules = ReadRulesFile(path, names);
    ASSERT_FALSE(rules);
    EXPECT_EQ(rules.error().file, path);
    // rfind at position 0 checks that the reason starts with this text.
    EXPECT_EQ(rules.error().reason.rfind("Row 3: \"Wu, Po\" is the name of 2 people", 0), 0u)
        << rules.error().reason;
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(Names(), std::vector<std::string>{"Sales.rules.csv"});
}

// Together 3, 3 names one record twice, which ParseRules would refuse, so the write is refused
// with the rule's one-based index. The earlier file stays byte for byte, and no temporary or lock
// file is left behind.
TEST_F(RulesFileOnDisk, RefusesToWriteARuleThatCouldNotBeReadBackAndWritesNothing) {
    const std::string bytes = "rule,people\r\napart,#1,#2\r\n";
    WriteBytes(path, bytes);
    const Status refused =
        WriteRulesFile(path, {{RuleKind::Apart, {1, 2}}, {RuleKind::Together, {3, 3}}}, names);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Message(),
              path + ": rule 2: Sun, Li (Clerk) is named twice in one rule");
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(Names(), std::vector<std::string>{"Sales.rules.csv"});
}

// A hard link gives the rules file a second name; WriteRulesFile then refuses, and the content
// stays as it was.
TEST_F(RulesFileOnDisk, RefusesAFileWithASecondName) {
    WriteBytes(path, "rule,people\r\n");
    fs::create_hard_link(path, Path("other.csv"));
    const Status refused = WriteRulesFile(path, {{RuleKind::Apart, {1, 2}}}, names);
    ASSERT_FALSE(refused);
    EXPECT_EQ(ReadBytes(path), "rule,people\r\n");
}

} // namespace
} // namespace qc
