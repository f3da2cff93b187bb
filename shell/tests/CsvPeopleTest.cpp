#include "shell/CsvPeople.h"

#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "setup/Selection.h"

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

// Two named attributes with their own defaults, the other eighteen undefined, so that the
// header names stay short and a default is told apart from a level read.
AttributeTable TwoAttributes() {
    AttributeTable table;
    for (AttributeRecord& a : table)
        a.Name.Store("UNDEFINED");
    table[0].Name.Store("Drive");
    table[0].OwnLevelDefault = 2;
    table[0].CompatibilityDefault = -1;
    table[1].Name.Store("Tact");
    table[1].OwnLevelDefault = 1;
    table[1].CompatibilityDefault = 3;
    return table;
}

// A profile as the editor saves a new one over these attributes.
ProfileRecord Stored(std::string_view last, std::string_view first, std::string_view position,
                     std::string_view notes, int driveOwn = 2, int driveCompat = -1,
                     int tactOwn = 1, int tactCompat = 3) {
    ProfileRecord r = test::Person(last, first, position);
    r.Notes.Store(notes);
    r.OwnLevels[0] = static_cast<std::int16_t>(driveOwn);
    r.CompatLevels[0] = static_cast<std::int16_t>(driveCompat);
    r.OwnLevels[1] = static_cast<std::int16_t>(tactOwn);
    r.CompatLevels[1] = static_cast<std::int16_t>(tactCompat);
    return r;
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<ProfileRecord> people;
};

class CsvReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(CsvReadTest, StoresEveryRowAsTheEditorWould) {
    auto read = ReadPeopleCsv(GetParam().bytes, TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->Records, GetParam().people);
}

const std::string kBom = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Files, CsvReadTest,
    ::testing::Values(
        ReadCase{"Comma",
                 "Last Name,First Name,Position,Notes,Drive,Drive (compatibility)\n"
                 "Ng,Ann,Clerk,Early riser,Extreme(ly),Neutral\n"
                 "Roe,,,,,\n",
                 {Stored("Ng", "Ann", "Clerk", "Early riser", 3, 0), Stored("Roe", "", "", "")}},
        ReadCase{"SemicolonWithBomAndCrLf",
                 kBom + "Last Name;First Name;Tact\r\nNg;Ann;none\r\nRoe;Bo;SLIGHTLY\r\n",
                 {Stored("Ng", "Ann", "", "", 2, -1, 0), Stored("Roe", "Bo", "", "", 2, -1, 1)}},
        ReadCase{"Tab",
                 "First Name\tLast Name\tPosition\nAnn\tNg\tClerk\n",
                 {Stored("Ng", "Ann", "Clerk", "")}},
        ReadCase{"Windows1252WhenNotUtf8",
                 "Last Name,Notes\nM\xFCller,5 \x80 a day\n",
                 {Stored("M\xC3\xBCller", "", "", "5 \xE2\x82\xAC a day")}},
        ReadCase{"Utf8Kept", "Last Name\nM\xC3\xBCller\n", {Stored("M\xC3\xBCller", "", "", "")}},
        ReadCase{"QuotedSeparatorsQuotesAndLineBreaks",
                 "Last Name,First Name,Notes\n"
                 "\"Ng, Jr\",\"Ann \"\"Bee\"\"\",\"line one\nline two\r\nline three\"\n",
                 {Stored("Ng, Jr", "Ann \"Bee\"", "", "line one\r\nline two\r\nline three")}},
        ReadCase{"LevelWordsAndNumbersInAnyCaseAndOrder",
                 "tact (COMPATIBILITY),DRIVE,last name,Drive (Compatibility),tact\n"
                 "-3,moderately,Ng,+2,0\n"
                 "extremely negative,3,Roe,Slightly Positive,Extreme\n",
                 {Stored("Ng", "", "", "", 2, 2, 0, -3), Stored("Roe", "", "", "", 3, 1, 3, -3)}},
        ReadCase{"PlaceholderPositionIsNone",
                 "Last Name,Position\nNg,NEW\n",
                 {Stored("Ng", "", "", "")}},
        ReadCase{"BlankLinesAndEmptyRowsAreNobody",
                 "\nLast Name,Position\n\n,\nNg,Clerk\n,\n",
                 {Stored("Ng", "", "Clerk", "")}},
        ReadCase{"HeaderOnly", "Last Name,First Name\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvRead, NamesTheIgnoredColumnsAndTheTextsToBeCut) {
    const std::string notes(1800, 'n');
    auto read = ReadPeopleCsv("Last Name,Shoe Size,,Position,Notes\n"
                              "Abernathy-Smith,44,x,Clerk," +
                                  notes + "\nNg,41,,Chief Executive,short\n",
                              TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->IgnoredColumns, (std::vector<std::string>{"Shoe Size", "(unnamed column 3)"}));
    ASSERT_EQ(read->Cuts.size(), 3u);
    EXPECT_EQ(read->Cuts[0].Row, 2);
    EXPECT_EQ(read->Cuts[0].Column, "Last Name");
    EXPECT_EQ(read->Cuts[0].Text, "Abernathy-Smith");
    EXPECT_EQ(read->Cuts[1].Column, "Notes");
    EXPECT_EQ(read->Cuts[1].Text, notes);
    EXPECT_EQ(read->Cuts[2].Row, 3);
    EXPECT_EQ(read->Cuts[2].Text, "Chief Executive");
    EXPECT_EQ(read->Records[0].LastName.Text(), "Abernathy-Sm");
    EXPECT_EQ(read->Records[0].Notes.Text(), std::string(1750, 'n'));
}

struct BadCase {
    const char* name;
    std::string bytes;
    std::string message;
};

class CsvRefusalTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(CsvRefusalTest, NamesTheRowAndTheColumn) {
    auto read = ReadPeopleCsv(GetParam().bytes, TwoAttributes());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvRefusalTest,
    ::testing::Values(
        BadCase{"LevelOutsideItsScale", "Last Name,Drive\nNg,3\nRoe,\n\"Poe\",5\n",
                "Row 4, column \"Drive\": \"5\" is not a level (None, Slight(ly), Moderate(ly), "
                "Extreme(ly) or 0 to 3)."},
        BadCase{"NotALevelWord", "Last Name,Tact (compatibility)\nNg,Very\n",
                "Row 2, column \"Tact (compatibility)\": \"Very\" is not a level (Extremely "
                "Negative, Moderately Negative, Slightly Negative, Neutral, Slightly Positive, "
                "Moderately Positive, Extremely Positive or -3 to 3)."},
        BadCase{
            "CharacterWindows1252CannotHold",
            "Last Name,Notes\nNg,\"two\nlines\"\nRoe,done \xE2\x9C\x93\n",
            "Row 3, column \"Notes\": the character \"\xE2\x9C\x93\" cannot be stored (the pool "
            "holds the characters of Windows-1252 only)."},
        BadCase{"MoreFieldsThanTheHeader", "Last Name,Position\nNg,Clerk\nRoe,Clerk,extra\n",
                "Row 3, column 3: the row has 3 fields but the header names only 2 columns."},
        BadCase{"NoNameAndNoPosition", "Last Name,Position,Notes\nNg,,\n,,only notes\n",
                "Row 3, columns \"Last Name\", \"First Name\" and \"Position\": all three are "
                "empty, and a person needs at least one of them."},
        BadCase{"LineBreakInAName", "Last Name\n\"Ng\nRoe\"\n",
                "Row 2, column \"Last Name\": a line break cannot be stored in this field."},
        BadCase{"ColumnNamedTwice", "Last Name,last name\nNg,Ng\n",
                "Row 1, column \"last name\": the column is named twice in the header."},
        BadCase{"UnclosedQuote", "Last Name\nNg\n\"Roe\n",
                "Row 3: a quote is out of place (a quoted field must be quoted whole, with any "
                "quote inside it doubled)."},
        BadCase{"EmptyFile", "", "Row 1: there is no header row: the file is empty."},
        BadCase{"BomOnly", kBom, "Row 1: there is no header row: the file is empty."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CsvWrite, PoolIsUtf8WithBomCommasCrLfAndQuotesWhereNeeded) {
    ProfileRecord quoted = Stored("Ng, Jr", "Ann \"Bee\"", "Clerk", "one\r\ntwo", 3, -3, 0, 0);
    ProfileRecord plain = Stored("M\xC3\xBCller", "", "", "", 1, 2, 2, 1);
    ProfileRecord unused; // a hole in the pool is nobody
    EXPECT_EQ(PoolCsv({quoted, unused, plain}, TwoAttributes()),
              kBom + "Last Name,First Name,Position,Notes,Drive,Drive (compatibility),Tact,Tact "
                     "(compatibility)\r\n"
                     "\"Ng, Jr\",\"Ann \"\"Bee\"\"\",Clerk,\"one\r\ntwo\",Extreme(ly),Extremely "
                     "Negative,None,Neutral\r\n"
                     "M\xC3\xBCller,,,,Slight(ly),Moderately Positive,Moderate(ly),Slightly "
                     "Positive\r\n");
}

TEST(CsvWrite, TeamsGiveEachPlacedPersonTheirRecordNumber) {
    const ProfileRecord twin = Stored("Ng", "Ann", "Clerk", "");
    const ProfileTable pool = {Stored("Roe", "", "", ""), twin, twin, Stored("Poe", "Ed", "", "")};
    TeamState teams;
    teams.TeamCount = 2;
    teams.TeamSize = 2;
    ASSERT_TRUE(ClearTeamGrid(teams));
    teams.TeamGrid.At(0, 0) = twin;
    teams.TeamGrid.At(0, 1) = pool[3];
    teams.TeamGrid.At(1, 1) = twin;
    EXPECT_EQ(TeamsCsv(teams, pool), kBom + "Team,Slot,Last Name,First Name,Position,Record\r\n"
                                            "1,1,Ng,Ann,Clerk,2\r\n"
                                            "1,2,Poe,Ed,,4\r\n"
                                            "2,2,Ng,Ann,Clerk,3\r\n");
}

TEST(CsvWrite, APoolWrittenAndReadBackGivesTheSameRecords) {
    const ProfileTable pool = {
        Stored("Ng, Jr", "Ann \"Bee\"", "Clerk", "one\r\n\r\ntwo;\tthree", 3, -3, 0, 0),
        Stored("M\xC3\xBCller", "", "", "", 1, 2, 2, 1),
        Stored("", "", "Driver", std::string(1750, 'x'), 0, 3, 3, -2),
        Stored("Roe", "Bo", "", "\"quoted\" , notes", 2, -1, 1, 3)};
    auto read = ReadPeopleCsv(PoolCsv(pool, TwoAttributes()), TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->Records, pool);
    EXPECT_TRUE(read->Cuts.empty());
    EXPECT_TRUE(read->IgnoredColumns.empty());
}

class CsvPoolTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Open.qcp");
        test::WritePool(p.Pool.PoolPath, {test::Person("Old")});
        ASSERT_TRUE(Reset(p));
    }

    Primary p;
};

TEST_F(CsvPoolTest, ImportAppendsEveryoneAndRefreshesAsGraftDoes) {
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    ASSERT_TRUE(Recommend(p));
    ASSERT_NE(p.Setup.Controls.Results, "");
    WriteBytes(Path("people.csv"), "Last Name\nNg\nRoe\n");
    auto read = ReadPeopleCsvFile(Path("people.csv"), p.Pool.AttributeTable);
    ASSERT_TRUE(read) << read.error().Message();

    auto imported = ImportPeople(p, *read);
    ASSERT_TRUE(imported) << imported.error().Message();
    EXPECT_EQ(imported->Added, 2);
    EXPECT_TRUE(imported->Loaded);
    auto table = LoadProfileTable(p.Pool.PoolPath);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 3u);
    EXPECT_EQ((*table)[2], read->Records[1]);
    EXPECT_EQ(p.Pool.ProfileTable, *table);
    EXPECT_EQ(p.Setup.Available.Count(), 3);
    EXPECT_EQ(p.Setup.Controls.Results, "");
}

TEST_F(CsvPoolTest, ABadFileIsToldWithItsNameAndTheExportsRefuseThePoolsOwnFiles) {
    WriteBytes(Path("people.csv"), "Last Name,Diligent\nNg,9\n");
    auto read = ReadPeopleCsvFile(Path("people.csv"), p.Pool.AttributeTable);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Message(),
              "Could not import people from " + Path("people.csv") +
                  ": Row 2, column \"Diligent\": \"9\" is not a level (None, "
                  "Slight(ly), Moderate(ly), Extreme(ly) or 0 to 3).");
    for (const char* own : {"Open.qcp", "Open.qca"}) {
        EXPECT_FALSE(ExportPoolCsv(p, Path(own))) << own;
        EXPECT_FALSE(ExportTeamsCsv(p, Path(own))) << own;
    }
    ASSERT_TRUE(ExportPoolCsv(p, Path("pool.csv")));
    EXPECT_EQ(ReadBytes(Path("pool.csv")), PoolCsv(p.Pool.ProfileTable, p.Pool.AttributeTable));
}

} // namespace
} // namespace qc
