/*
 * Tests the recent-pools list. WithRecentPool puts a pool at the front and keeps five entries,
 * dropping its earlier entry under any spelling, repeats and empty entries. WithoutRecentPool
 * drops one pool. RecentPoolLabels gives each file name, with its folder only when another entry
 * shares that name.
 */
#include "shell/RecentPools.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qc {
namespace {

using Paths = std::vector<std::string>;
using RecentPoolsTest = test::TempFolder;

// The folders named here do not exist, so the paths only lose their dot segments.
TEST(RecentPools, TheListFollowsThePoolsOpened) {
    enum class Did { Open, Vanish };
    // Each case starts from a stored list, opens or loses one path, and names the list expected;
    // for example, opening /p/6.qcp on a full list of five drops /p/5.qcp.
    struct Case {
        const char* what;
        Paths before;
        Did did;
        std::string path;
        Paths after;
    } cases[] = {
        {"first pool", {}, Did::Open, "/p/A.qcp", {"/p/A.qcp"}},
        {"newest first",
         {"/p/A.qcp", "/p/B.qcp"},
         Did::Open,
         "/p/C.qcp",
         {"/p/C.qcp", "/p/A.qcp", "/p/B.qcp"}},
        {"reopened moves to the front",
         {"/p/A.qcp", "/p/B.qcp", "/p/C.qcp"},
         Did::Open,
         "/p/C.qcp",
         {"/p/C.qcp", "/p/A.qcp", "/p/B.qcp"}},
        {"another spelling is the same pool",
         {"/p/A.qcp", "/p/B.qcp"},
         Did::Open,
         "/p/x/../B.qcp",
         {"/p/B.qcp", "/p/A.qcp"}},
        {"the oldest falls off after five",
         {"/p/1.qcp", "/p/2.qcp", "/p/3.qcp", "/p/4.qcp", "/p/5.qcp"},
         Did::Open,
         "/p/6.qcp",
         {"/p/6.qcp", "/p/1.qcp", "/p/2.qcp", "/p/3.qcp", "/p/4.qcp"}},
        {"repeats in a stored list go",
         {"/p/A.qcp", "/p/./A.qcp", "", "/p/B.qcp"},
         Did::Open,
         "/p/C.qcp",
         {"/p/C.qcp", "/p/A.qcp", "/p/B.qcp"}},
        {"a vanished pool leaves",
         {"/p/A.qcp", "/p/B.qcp", "/p/C.qcp"},
         Did::Vanish,
         "/p/x/../B.qcp",
         {"/p/A.qcp", "/p/C.qcp"}},
        {"a pool not listed changes nothing", {"/p/A.qcp"}, Did::Vanish, "/p/B.qcp", {"/p/A.qcp"}},
    };
    for (const Case& c : cases) {
        const Paths after = c.did == Did::Open ? WithRecentPool(c.before, c.path)
                                               : WithoutRecentPool(c.before, c.path);
        EXPECT_EQ(after, c.after) << c.what;
    }
}

TEST_F(RecentPoolsTest, APoolReachedThroughALinkIsOneEntry) {
    WriteBytes(Path("Pool.qcp"), "");
    // The link points at the temp folder itself, so Link/Pool.qcp is the stored canonical path
    // reached another way and adds no second entry.
    std::filesystem::create_symlink(dir_, Path("Link"));
    const std::string pool = std::filesystem::canonical(Path("Pool.qcp")).string();
    EXPECT_EQ(WithRecentPool({pool}, Path("Link/Pool.qcp")), Paths{pool});
}

// Two pools of one name in different folders are told apart by their folders; a name
// that occurs once stays short.
TEST(RecentPools, EqualNamesShowTheirFolders) {
    // Big.qcp appears twice, so both entries show their folders, while General.qcp, named once,
    // stays bare.
    EXPECT_EQ(
        RecentPoolLabels(
            {"/home/ann/Sales/Big.qcp", "/home/ann/Pools/General.qcp", "/srv/Big.qcp"}),
        (std::vector<std::string>{"Big.qcp (/home/ann/Sales)", "General.qcp", "Big.qcp (/srv)"}));
    EXPECT_EQ(RecentPoolLabels({"/a/One.qcp"}), std::vector<std::string>{"One.qcp"});
    // An empty list gives no labels.
    EXPECT_TRUE(RecentPoolLabels({}).empty());
}

} // namespace
} // namespace qc
