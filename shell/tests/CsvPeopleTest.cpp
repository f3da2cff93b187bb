/*
 * Checks the CSV import and exports against an open pool file, not the CSV reader alone. The
 * fixture writes Open.qcp with one person and resets the session. Each test reads a CSV with
 * ReadPeopleCsvFile against the pool's attribute table, then imports or exports and compares the
 * pool file, p.Pool.ProfileTable and the available list. The last test runs FormTeams twice, the
 * second round kept apart from the first round's exported teams.
 */
#include "shell/CsvPeople.h"

#include "pool/PoolFile.h"
#include "rules/BrokenRules.h"
#include "session/Flows.h"
#include "session/FormTeams.h"
#include "setup/Selection.h"

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qc {
namespace {

// The CSV import and exports through the open pool; the reader and the writers themselves
// are tested in csv/.
class CsvPoolTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Open.qcp");
        test::WritePool(p.Pool.PoolPath, {test::Person("Old")});
        // Reset must succeed because every test reads the attribute and profile tables it loads; a
        // fatal failure in SetUp skips the test body.
        ASSERT_TRUE(Reset(p));
    }

    Primary p;
};

TEST_F(CsvPoolTest, ImportAppendsEveryoneAndRefreshesAsGraftDoes) {
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    // Recommend first so that Results is filled; the import has to empty it, as a graft does.
    ASSERT_TRUE(Recommend(p));
    ASSERT_NE(p.Setup.Controls.Results, "");
    WriteBytes(Path("people.csv"), "Last Name\nNg\nRoe\n");
    auto read = ReadPeopleCsvFile(Path("people.csv"), p.Pool.AttributeTable);
    ASSERT_TRUE(read) << read.error().error.Message();

    auto imported = ImportPeople(p, *read);
    ASSERT_TRUE(imported) << imported.error().Message();
    EXPECT_EQ(imported->Added, 2);
    EXPECT_TRUE(imported->Loaded);
    auto table = LoadProfileTable(p.Pool.PoolPath);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 3u);
    // One old record plus the two rows makes three, appended in the CSV's order, so the file's
    // third record is Roe, the second row read.
    EXPECT_EQ((*table)[2], read->Records[1]);
    EXPECT_EQ(p.Pool.ProfileTable, *table);
    EXPECT_EQ(p.Setup.Available.Count(), 3);
    EXPECT_EQ(p.Setup.Controls.Results, "");
}

TEST_F(CsvPoolTest, ABadFileIsToldWithItsNameAndTheExportsRefuseThePoolsOwnFiles) {
    WriteBytes(Path("people.csv"), "Last Name,Diligent\nNg,Very\n");
    auto read = ReadPeopleCsvFile(Path("people.csv"), p.Pool.AttributeTable);
    ASSERT_FALSE(read);
    // unreadable is false: the file was read, and it is its content that failed.
    EXPECT_FALSE(read.error().unreadable);
    EXPECT_EQ(read.error().error.Message(),
              "Could not import people from " + Path("people.csv") +
                  ": Row 2, column \"Diligent\": \"Very\" is not a level (None, "
                  "Slight(ly), Moderate(ly), Extreme(ly) or 0 to 3).");
    // Both exports refuse the open pool's own .qcp and .qca files as targets.
    for (const char* own : {"Open.qcp", "Open.qca"}) {
        EXPECT_FALSE(ExportPoolCsv(p, Path(own))) << own;
        EXPECT_FALSE(ExportTeamsCsv(p, Path(own))) << own;
    }
    ASSERT_TRUE(ExportPoolCsv(p, Path("pool.csv")));
    EXPECT_EQ(ReadBytes(Path("pool.csv")), PoolCsv(p.Pool.ProfileTable, p.Pool.AttributeTable));
}

// A second round with new teammates: the teams exported as CSV, then kept apart in the
// next recommendation from the same pool, of which someone has since been deleted.
TEST_F(CsvPoolTest, NewTeammatesFromTheExportedTeamsShareNoTeamAgain) {
    std::vector<ProfileRecord> people;
    for (int k = 1; k <= 13; ++k) {
        ProfileRecord r = test::Person("P" + std::to_string(k), "Ann");
        for (int a = 0; a < AttributeCount; ++a)
            r.OwnLevels[a] = static_cast<std::int16_t>((k * 7 + a) % 4);
        people.push_back(r);
    }
    test::WritePool(p.Pool.PoolPath, people);
    TeamRequest request;
    Objective four;
    four.OnePerson = false;
    four.Multiple = true;
    four.Everyone = false;
    four.Some = true;
    four.SomeAmountTeamsDesired = 4;
    four.SomePeoplePerTeam = 3;
    request.objective = four;
    // Record 1 is left out, so the twelve others fill four teams of three.
    request.include = std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    ASSERT_TRUE(FormTeams(p, request));
    ASSERT_TRUE(ExportTeamsCsv(p, Path("Round 1.csv")));
    const TeamMembers first = MembersOf(p.Teams, p.Pool.ProfileTable);
    // Record 1 sits in no team, so deleting it shifts every member of the first round down by one.
    ASSERT_TRUE(DeleteRecord(p.Pool.PoolPath, 1));

    request.include = std::nullopt;
    request.rules.ApartFromTeams = {Path("Round 1.csv")};
    auto formed = FormTeams(p, request);
    ASSERT_TRUE(formed) << formed.error().Message();
    // The test expects four rules, as many as the first round's teams, and no notes.
    EXPECT_EQ(p.Rules.Rules.size(), 4u);
    EXPECT_TRUE(p.Rules.Notes.empty());
    const TeamMembers second = MembersOf(p.Teams, p.Pool.ProfileTable);
    // Record k of the first round is record k - 1 now.
    for (const std::vector<int>& team : first)
        for (std::size_t i = 0; i < team.size(); ++i)
            for (std::size_t j = i + 1; j < team.size(); ++j)
                for (const std::vector<int>& now : second)
                    EXPECT_FALSE(std::count(now.begin(), now.end(), team[i] - 1) &&
                                 std::count(now.begin(), now.end(), team[j] - 1))
                        << team[i] << " and " << team[j] << " share a team again";
    EXPECT_EQ(FindBrokenRules(p.Rules.Rules, second).Count(), 0);
}

} // namespace
} // namespace qc
