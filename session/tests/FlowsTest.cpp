#include "session/Flows.h"

#include "pool/PoolFile.h"
#include "session/Primary.h"
#include "setup/Selection.h"

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <type_traits>

namespace qc {
namespace {

// Long work must take a snapshot of what it reads; sharing the live state by copy would
// let a worker see a half-changed pool.
static_assert(!std::is_copy_constructible_v<Primary> && !std::is_copy_assignable_v<Primary>);

class FlowsTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
        test::WritePool(p.Pool.PoolPath,
                        {test::Person("Ames", "", "Clerk"), test::Person("Berg", "", "Clerk")});
    }

    Primary p;
};

TEST_F(FlowsTest, RefreshTellsEveryFollowerThePoolThenTheAttributes) {
    std::string told;
    const auto a =
        p.Pool.Events.OnPoolChanged([&](bool has) { told += has ? "pool+;" : "pool-;"; });
    const auto b = p.Pool.Events.OnAttributesChanged([&] { told += "attributes;"; });
    const auto c = p.Pool.Events.OnPoolChanged([&](bool) { told += "again;"; });
    ASSERT_TRUE(Refresh(p));
    EXPECT_EQ(told, "pool+;again;attributes;");
    EXPECT_EQ(p.Setup.Available.Count(), 2);
    EXPECT_EQ(p.Pool.PositionList.size(), 1u); // both hold entry 0's position
}

TEST_F(FlowsTest, RecommendHandsOverItsAveragesAndReadingThePoolDropsThem) {
    ASSERT_TRUE(Refresh(p));
    EXPECT_FALSE(p.PositionAverages.has_value());
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    ASSERT_TRUE(Recommend(p));
    ASSERT_TRUE(p.PositionAverages.has_value());
    EXPECT_EQ(*p.PositionAverages, ComputePositionAverages(p.Pool));
    ASSERT_TRUE(Refresh(p));
    EXPECT_FALSE(p.PositionAverages.has_value()); // the teams it belonged to are gone
}

// The pool file may lose people after the list was filled (another program, a restored
// backup). Placing or recommending must then refuse, naming the file, and change nothing:
// not create the file, not drop anyone from the list, not place an empty record.
TEST_F(FlowsTest, PeopleGoneFromThePoolFileAreRefusedChangingNothing) {
    const std::string pool = Path("Pool.qcp");
    struct Case {
        const char* name;
        bool vanished;  // else shrunk to one record
        bool recommend; // else Place
    } cases[] = {{"vanished, Place", true, false},
                 {"vanished, Recommend", true, true},
                 {"shrunk, Place", false, false},
                 {"shrunk, Recommend", false, true}};
    for (const Case& c : cases) {
        test::WritePool(pool,
                        {test::Person("Ames", "", "Clerk"), test::Person("Berg", "", "Clerk")});
        ASSERT_TRUE(Refresh(p)) << c.name;
        ASSERT_TRUE(SelectAll(p.Teams, p.Setup)) << c.name;
        const std::string results = p.Setup.Controls.Results;
        if (c.vanished)
            std::filesystem::remove(pool);
        else
            test::WritePool(pool, {test::Person("Ames", "", "Clerk")});
        const Status status = c.recommend ? Recommend(p) : Place(pool, p.Teams, p.Setup);
        ASSERT_FALSE(status.ok()) << c.name;
        EXPECT_EQ(status.error().file, pool) << c.name;
        EXPECT_EQ(std::filesystem::exists(pool), !c.vanished) << c.name;
        EXPECT_EQ(p.Setup.Available.Count(), 2) << c.name;
        EXPECT_EQ(p.Setup.Available.CheckedCount(), 2) << c.name;
        EXPECT_EQ(TotalPlaced(p.Teams), 0) << c.name;
        EXPECT_EQ(p.Setup.Controls.Results, results) << c.name;
    }
}

} // namespace
} // namespace qc
