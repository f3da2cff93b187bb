#include "session/Flows.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Primary.h"
#include "setup/Selection.h"

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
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

// A failed read says which of the pool's files it was reading, whoever asked for it (a
// start-up, an editor's save): the user learns what failed, not only where.
TEST_F(FlowsTest, AFailedReadSaysWhatItWasReading) {
    struct Case {
        const char* name;
        std::string folder; // made a folder so that reading it fails
        std::string doing;
    };
    const Case cases[] = {
        {"pool", Path("Pool.qcp"), "Could not read the pool"},
        {"attributes", AttributePath(Path("Pool.qcp")), "Could not read the attribute file"},
        {"legacy attributes", LegacyAttributePath(Path("Pool.qcp")),
         "Could not convert the attribute file"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(c.folder);
        std::filesystem::create_directory(c.folder);
        const Status read = Refresh(p);
        std::filesystem::remove(c.folder);
        test::WritePool(p.Pool.PoolPath, {test::Person("Ames", "", "Clerk")});
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.error().Message(), c.doing + " " + c.folder + ": " + read.error().reason)
            << c.name;
    }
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

// Improve Teams may bring in someone included but left unplaced: they leave the Available
// list, and whoever they replaced comes back to it, checked, as if never placed.
TEST_F(FlowsTest, APersonBroughtInLeavesTheListAndTheOneReplacedComesBackChecked) {
    ASSERT_TRUE(Refresh(p));
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    ASSERT_TRUE(Recommend(p)); // the best employee: one placed, the other left waiting
    ASSERT_EQ(p.Setup.Available.Count(), 1);
    const AvailableItem waiting = p.Setup.Available.Item(0);
    ASSERT_TRUE(waiting.Checked);
    const ProfileRecord placed = p.Teams.TeamGrid.At(0, 0);
    TeamGrid improved = p.Teams.TeamGrid;
    improved.At(0, 0) = p.Pool.ProfileTable[waiting.RecordNumber - 1];

    TakeTeams(p, improved);
    ASSERT_EQ(p.Setup.Available.Count(), 1);
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 1);
    EXPECT_NE(p.Setup.Available.Item(0).RecordNumber, waiting.RecordNumber);
    EXPECT_EQ(p.Pool.ProfileTable[p.Setup.Available.Item(0).RecordNumber - 1], placed);
    EXPECT_EQ(PersonLabel(p.Teams.TeamGrid.At(0, 0)), PersonLabel(improved.At(0, 0)));
    EXPECT_NE(p.Setup.Controls.Results.find(PersonLabel(improved.At(0, 0))), std::string::npos);
}

// The team board may take someone out of the teams and leave their place empty: they come
// back to the list, checked, and the commands for the checked people follow.
TEST_F(FlowsTest, APersonTakenOutOfTheTeamsComesBackCheckedAndCanBePlacedAgain) {
    ASSERT_TRUE(Refresh(p));
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    ASSERT_TRUE(Recommend(p));
    // Everyone checked was placed or left waiting; with the waiting one unchecked, no
    // command for the checked people is on.
    p.Setup.Available.SetChecked(0, false);
    SetSelectionCommands(p.Setup);
    ASSERT_FALSE(p.Setup.Controls.Calculate);
    const ProfileRecord placed = p.Teams.TeamGrid.At(0, 0);
    TeamGrid emptied = p.Teams.TeamGrid;
    emptied.At(0, 0) = ProfileRecord{};
    emptied.SetRecommended(0, 0, false);

    TakeTeams(p, emptied);
    EXPECT_FALSE(p.Teams.TeamGrid.At(0, 0).Occupied());
    ASSERT_EQ(p.Setup.Available.Count(), 2);
    const int back = p.Setup.Available.IndexOfRecord(
        static_cast<int>(std::find(p.Pool.ProfileTable.begin(), p.Pool.ProfileTable.end(), placed) -
                         p.Pool.ProfileTable.begin()) +
        1);
    ASSERT_GE(back, 0);
    EXPECT_TRUE(p.Setup.Available.Item(back).Checked);
    EXPECT_TRUE(p.Setup.Controls.Calculate && p.Setup.Controls.Place);
    EXPECT_EQ(p.Setup.Controls.IncludeCaption, "Available (1 Selected)");
    EXPECT_FALSE(p.Setup.Controls.Simulator); // nobody placed any more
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
        const Status status = c.recommend ? Recommend(p) : Place(p.Pool, p.Teams, p.Setup);
        ASSERT_FALSE(status.ok()) << c.name;
        EXPECT_EQ(status.error().file, pool) << c.name;
        EXPECT_EQ(std::filesystem::exists(pool), !c.vanished) << c.name;
        EXPECT_EQ(p.Setup.Available.Count(), 2) << c.name;
        EXPECT_EQ(p.Setup.Available.CheckedCount(), 2) << c.name;
        EXPECT_EQ(TotalPlaced(p.Teams), 0) << c.name;
        EXPECT_EQ(p.Setup.Controls.Results, results) << c.name;
    }
}

// People are named by record number from the list filled when the pool was read. A file
// replaced or rewritten since then would turn those numbers into other people or nobody,
// so both commands refuse it, changing nothing; an unchanged file is not read again.
TEST_F(FlowsTest, APoolFileChangedSinceItWasReadIsRefusedAndAnUnchangedOneIsNotReadAgain) {
    const std::string pool = Path("Pool.qcp");
    enum class Change { None, Replaced, EditedInPlace, Truncated };
    struct Case {
        const char* name;
        Change change;
        bool recommend; // else Place
    } cases[] = {
        {"unchanged, Place", Change::None, false},
        {"unchanged, Recommend", Change::None, true},
        {"replaced by a pool of the same size, Place", Change::Replaced, false},
        {"replaced by a pool of the same size, Recommend", Change::Replaced, true},
        {"edited in place, Place", Change::EditedInPlace, false},
        {"edited in place, Recommend", Change::EditedInPlace, true},
        {"truncated, Place", Change::Truncated, false},
        {"truncated, Recommend", Change::Truncated, true},
    };
    const std::vector<ProfileRecord> others = {test::Person("Cole", "", "Clerk"),
                                               test::Person("Dunn", "", "Clerk")};
    for (const Case& c : cases) {
        test::WritePool(pool,
                        {test::Person("Ames", "", "Clerk"), test::Person("Berg", "", "Clerk")});
        ASSERT_TRUE(Refresh(p)) << c.name;
        ASSERT_TRUE(SelectAll(p.Teams, p.Setup)) << c.name;
        p.Teams.TeamCount = 1;
        p.Teams.TeamSize = 2;
        ASSERT_TRUE(ClearTeamGrid(p.Teams)) << c.name;
        const std::string results = p.Setup.Controls.Results;
        switch (c.change) {
        case Change::None:
            // Only the table knows this name: whoever is placed came from it, not the file.
            p.Pool.ProfileTable[0].LastName.Store("Table");
            break;
        case Change::Replaced:
            test::WritePool(Path("Other.qcp"), others);
            std::filesystem::rename(Path("Other.qcp"), pool);
            break;
        case Change::EditedInPlace: {
            struct stat st {};
            ASSERT_EQ(::stat(pool.c_str(), &st), 0);
            test::WritePool(pool, others);
            // Same size and, but for this, possibly the same clock tick: a later time, as
            // any edit after the read would leave.
            const timespec times[2] = {st.st_atim, {st.st_mtim.tv_sec + 1, st.st_mtim.tv_nsec}};
            ASSERT_EQ(::utimensat(AT_FDCWD, pool.c_str(), times, 0), 0);
            break;
        }
        case Change::Truncated:
            std::filesystem::resize_file(pool, 0);
            break;
        }
        const Status status = c.recommend ? Recommend(p) : Place(p.Pool, p.Teams, p.Setup);
        if (c.change == Change::None) {
            ASSERT_TRUE(status.ok()) << c.name << ": " << status.error().Message();
            std::vector<std::string> inPlay;
            for (const ProfileRecord& r : p.Teams.ParticipantList)
                inPlay.push_back(PersonLabel(r));
            std::sort(inPlay.begin(), inPlay.end());
            EXPECT_EQ(inPlay, (std::vector<std::string>{"Berg (Clerk)", "Table (Clerk)"}))
                << c.name;
            continue;
        }
        EXPECT_EQ(status.error().Message(), pool + ": " + PoolChangedMessage) << c.name;
        EXPECT_EQ(p.Setup.Available.Count(), 2) << c.name;
        EXPECT_EQ(p.Setup.Available.CheckedCount(), 2) << c.name;
        EXPECT_EQ(TotalPlaced(p.Teams), 0) << c.name;
        EXPECT_EQ(p.Teams.ParticipantList, std::vector<ProfileRecord>(1)) << c.name;
        EXPECT_EQ(p.Setup.Controls.Results, results) << c.name;
    }
}

} // namespace
} // namespace qc
