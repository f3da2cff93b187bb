#include "session/Flows.h"

#include "pool/PoolFile.h"
#include "session/Primary.h"
#include "setup/Selection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>

namespace qc {
namespace {

// Long work must take a snapshot of what it reads; sharing the live state by copy would
// let a worker see a half-changed pool.
static_assert(!std::is_copy_constructible_v<Primary> && !std::is_copy_assignable_v<Primary>);

class FlowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qc-flows-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        p.Pool.PoolPath = (dir_ / "Pool.qcp").string();
        for (const char* name : {"Ames", "Berg"}) {
            ProfileRecord r;
            r.LastName.Store(name);
            r.Position.Store("Clerk");
            SetProfileFlags(r);
            ASSERT_TRUE(WriteRecord(p.Pool.PoolPath, *RecordCount(p.Pool.PoolPath) + 1, r));
        }
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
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

} // namespace
} // namespace qc
