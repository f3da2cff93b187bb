#include "shell/CsvPeople.h"

#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "setup/Selection.h"

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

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
    ASSERT_TRUE(read) << read.error().error.Message();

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
    WriteBytes(Path("people.csv"), "Last Name,Diligent\nNg,Very\n");
    auto read = ReadPeopleCsvFile(Path("people.csv"), p.Pool.AttributeTable);
    ASSERT_FALSE(read);
    EXPECT_FALSE(read.error().unreadable);
    EXPECT_EQ(read.error().error.Message(),
              "Could not import people from " + Path("people.csv") +
                  ": Row 2, column \"Diligent\": \"Very\" is not a level (None, "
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
