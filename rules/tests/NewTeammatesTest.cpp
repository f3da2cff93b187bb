/*
 * Tests ApartFromTeamsCsv, which reads a teams export and turns each team holding two or more
 * people it can match into a keep-apart rule over their record numbers, and ReadApartFromTeams,
 * which does the same from a file. People are matched by the Record column where it still holds
 * the same person, else by last name, first name and position. Rows that match no one become notes
 * naming the row, not errors. Bytes that are no teams export are refused, with a reason asking
 * whether the file is one.
 */
#include "rules/NewTeammates.h"

#include "support/Pools.h"
#include "support/RulePrint.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

using test::Person;

// Records 1-7; 6 and 7 are twins.
std::vector<ProfileRecord> Pool() {
    return {Person("Lee", "Ann"), Person("Kim", "Bo", "Clerk"), Person("Sun", "Li"),
            Person("Wu", "Po"),   Person("Ng", "Al"),           Person("Twin", "Tom"),
            Person("Twin", "Tom")};
}

// The header as an export writes it: a byte order mark, then six columns.
const std::string kHeader = "\xEF\xBB\xBFTeam,Slot,Last Name,First Name,Position,Record\r\n";

// Team 1 gives one rule over 1, 2 and 6, and team 2 one over 3 and 7; team 3 holds Wu alone and
// gives no rule. The twins sit in different teams, so each lands in a different rule by its own
// record.
TEST(NewTeammates, KeepsApartEveryoneWhoSharedATeam) {
    const std::string bytes = kHeader + "1,1,Lee,Ann,,1\r\n"
                                        "1,2,Kim,Bo,Clerk,2\r\n"
                                        "1,3,Twin,Tom,,6\r\n"
                                        "2,1,Sun,Li,,3\r\n"
                                        "2,2,Twin,Tom,,7\r\n"
                                        "3,1,Wu,Po,,4\r\n";
    auto read = ApartFromTeamsCsv(bytes, Pool());
    ASSERT_TRUE(read) << read.error().reason;
    EXPECT_EQ(read->Rules, (RuleSet{{RuleKind::Apart, {1, 2, 6}}, {RuleKind::Apart, {3, 7}}}));
    EXPECT_TRUE(read->Notes.empty());
}

TEST(NewTeammates, FindsPeopleByNameWhereTheRecordsChanged) {
    // Written before record 1 (someone since deleted) went: every later record is one
    // lower now, and the twins were 7 and 8. Record 7 still holds a twin, who is as good as
    // the other: the second row of a twin takes the one left.
    const std::string bytes = kHeader + "1,1,Gone,Person,,1\r\n"
                                        "1,2,Lee,Ann,,2\r\n"
                                        "1,3,Twin,Tom,,7\r\n"
                                        "2,1,Kim,Bo,Clerk,3\r\n"
                                        "2,2,Twin,Tom,,8\r\n"
                                        "2,3,Ng,Al,,\r\n"
                                        "2,4,Wu,Po,Driver,4\r\n"
                                        "3,1,Sun,Li,,99\r\n";
    auto read = ApartFromTeamsCsv(bytes, Pool());
    ASSERT_TRUE(read) << read.error().reason;
    // Traced: row 3 names Lee, Ann with record 2, which now holds Kim, so the name finds 1. The Wu
    // row carries a position that record 4 lacks, so it matches no one. Ng has no record and is
    // found by name as 5. Sun, alone in team 3, makes no rule. Team 1 keeps 1 and 7, and team 2
    // keeps 2, 6 and 5.
    EXPECT_EQ(read->Rules, (RuleSet{{RuleKind::Apart, {1, 7}}, {RuleKind::Apart, {2, 6, 5}}}));
    EXPECT_EQ(read->Notes, (std::vector<std::string>{
                               "Row 2: \"Gone, Person\" is no longer in the pool; left out.",
                               "Row 8: \"Wu, Po (Driver)\" is no longer in the pool; left out."}));
}

// Header names match in any letter case and order, semicolons work as the delimiter, and a Record
// column alone is enough. Team 5 loses record 9 to a note and, left with one person, gives no
// rule.
TEST(NewTeammates, TakesTheColumnsInAnyOrderAndTheRecordsAlone) {
    auto byRecord = ApartFromTeamsCsv("record;TEAM\r\n1;4\r\n3;4\r\n2;5\r\n9;5\r\n", Pool());
    ASSERT_TRUE(byRecord) << byRecord.error().reason;
    EXPECT_EQ(byRecord->Rules, (RuleSet{{RuleKind::Apart, {1, 3}}}));
    EXPECT_EQ(byRecord->Notes,
              (std::vector<std::string>{"Row 5: record 9 is no longer in the pool; left out."}));
}

struct RefusalCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class NewTeammatesRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(NewTeammatesRefusal, RefusesAFileThatIsNoTeamsFileSayingWhy) {
    const RefusalCase& c = GetParam();
    auto read = ApartFromTeamsCsv(c.bytes, Pool());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().reason, c.reason);
}

// Empty bytes are refused as holding no rows, not read as no teams. One row with a team that is
// not a whole number from 1 refuses the whole file, naming that row. The CSV reader's NUL refusal
// comes through unchanged.
const RefusalCase kRefusals[] = {
    {"Empty", "",
     "the file holds no rows: is this a teams file, as Export Teams as CSV writes it?"},
    {"PeopleCsv", "Last Name,First Name,Position\r\nLee,Ann,\r\n",
     "Row 1: the header names no Team column: is this a teams file, as Export Teams as CSV "
     "writes it?"},
    {"RulesFile", "rule,people\r\napart,#1,#2\r\n",
     "Row 1: the header names no Team column: is this a teams file, as Export Teams as CSV "
     "writes it?"},
    {"TeamAlone", "Team,Slot\r\n1,1\r\n",
     "Row 1: the header names neither a Record column nor Last Name and First Name: is this a "
     "teams file, as Export Teams as CSV writes it?"},
    {"TeamNoNumber", kHeader + "1,1,Lee,Ann,,1\r\nTeam 2,1,Kim,Bo,Clerk,2\r\n",
     "Row 3: the team \"Team 2\" is no whole number from 1: is this a teams file, as Export "
     "Teams as CSV writes it?"},
    {"TeamZero", kHeader + "0,1,Lee,Ann,,1\r\n",
     "Row 2: the team \"0\" is no whole number from 1: is this a teams file, as Export Teams as "
     "CSV writes it?"},
    {"Binary", std::string("Team\r\n\0\x01", 8),
     "Row 2: a cell holds a NUL character: this is no text file (or it is UTF-16, which this "
     "file is never written in)"},
};

INSTANTIATE_TEST_SUITE_P(Rules, NewTeammatesRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

class NewTeammatesFile : public test::TempFolder {};

// A missing file is an error here, with the system's reason text, unlike the empty result
// ReadCsvRows gives. A file with no Team column is refused, naming the file.
TEST_F(NewTeammatesFile, ReadsAFileAndRefusesAMissingOneNamingIt) {
    WriteBytes(Path("Teams.csv"), kHeader + "1,1,Lee,Ann,,1\r\n1,2,Sun,Li,,3\r\n");
    auto read = ReadApartFromTeams(Path("Teams.csv"), Pool());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->Rules, (RuleSet{{RuleKind::Apart, {1, 3}}}));

    auto missing = ReadApartFromTeams(Path("Missing.csv"), Pool());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().file, Path("Missing.csv"));
    EXPECT_EQ(missing.error().reason, "No such file or directory");

    WriteBytes(Path("People.csv"), "Last Name\r\nLee\r\n");
    auto people = ReadApartFromTeams(Path("People.csv"), Pool());
    ASSERT_FALSE(people);
    EXPECT_EQ(people.error().file, Path("People.csv"));
}

} // namespace
} // namespace qc
