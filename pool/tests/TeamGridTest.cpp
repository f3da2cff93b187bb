/*
 * Checks that a TeamState's grid follows its shape of TeamCount teams by TeamSize places.
 * Clearing, resizing and reshaping keep only the people within the places left, and anything over
 * 32767 places is refused with the state unchanged. Refusal messages are compared word for word,
 * plural forms included. The participant list and the pool's position list are checked too.
 */
#include "pool/PoolState.h"
#include "pool/TeamState.h"
#include "support/Pools.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

using test::Person;

TEST(TeamGrid, ShrinkingDropsPeopleInLaterSlots) {
    TeamState p;
    p.TeamCount = 2;
    p.TeamSize = 3;
    ASSERT_TRUE(ClearTeamGrid(p).ok());
    for (int t = 0; t < 2; ++t)
        for (int s = 0; s < 3; ++s)
            p.TeamGrid.At(t, s) = Person("X");
    EXPECT_EQ(TotalPlaced(p), 6);
    // Six people fill 2 teams of 3; with TeamSize lowered to 2 before the resize, 2 by 2 = 4
    // people stay, and team 0 still has more than one.
    p.TeamSize = 2;
    ASSERT_TRUE(ResizeTeamGrid(p, 1, 1).ok());
    EXPECT_EQ(TotalPlaced(p), 4);
    EXPECT_TRUE(HasSeveralMembers(p, 0));
}

TEST(TeamGrid, RefusesMoreThanTheLimitAndStaysAsItWas) {
    TeamState p;
    p.TeamCount = 999;
    p.TeamSize = 999;
    // 999 by 999 is 998001 places: the refusal names the limit and the grid keeps its 1 by 1,
    // while 1 by 32767, exactly the limit, is accepted.
    const Status status = ClearTeamGrid(p);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().reason.find("32767"), std::string::npos);
    EXPECT_EQ(p.TeamGrid.Teams(), 1);
    EXPECT_EQ(p.TeamGrid.Slots(), 1);
    EXPECT_TRUE(p.TeamGrid.Reset(1, 32767).ok());
}

TEST(TeamGrid, RefusalCountsAgreeWithTheirNouns) {
    struct Case {
        long long teams;
        long long slots;
        const char* message;
    } cases[] = {
        {1, 32768, "1 team of 32768 makes 32768 places; at most 32767 places are possible."},
        {2, 20000, "2 teams of 20000 make 40000 places; at most 32767 places are possible."},
        {0, 5, "0 teams of 5 make 0 places; at most 32767 places are possible."},
        {1, 0, "1 team of 0 makes 0 places; at most 32767 places are possible."},
        {-1, -1, "-1 teams of -1 make 1 place; at most 32767 places are possible."},
    };
    // Zero and negative counts are refused too. Verbs and nouns follow the numbers, so one team
    // "makes", and -1 by -1 gives the singular "1 place".
    for (const Case& c : cases) {
        const Status status = CheckGridShape(c.teams, c.slots);
        ASSERT_FALSE(status.ok()) << c.message;
        EXPECT_EQ(status.error().Message(), c.message);
    }
}

// A new shape and the grid change together, so that the grid always covers the shape and
// every reader can walk the shape's places alone.
TEST(TeamGrid, ShapeAndGridChangeTogether) {
    struct Case {
        const char* name;
        GridFit fit;
        int count, size;
        int gridTeams, gridSlots; // after the change
        int placed;               // of the four people, within the new shape
    } cases[] = {
        {"cover grows only", GridFit::Cover, 3, 1, 3, 2, 2},
        {"cover keeps a wider grid", GridFit::Cover, 1, 1, 2, 2, 1},
        {"fit drops later places", GridFit::Fit, 1, 3, 1, 3, 2},
        {"empty clears", GridFit::Empty, 2, 2, 2, 2, 0},
    };
    // Each case starts from a full 2 by 2 grid. Cover only widens, so 3 by 1 gives a 3 by 2 grid
    // where slot 0 of teams 0 and 1 is counted; Fit to 1 by 3 keeps team 0's two people.
    for (const Case& c : cases) {
        TeamState teams;
        ASSERT_TRUE(ShapeTeams(teams, 2, 2, GridFit::Empty).ok());
        for (int t = 0; t < 2; ++t)
            for (int s = 0; s < 2; ++s)
                teams.TeamGrid.At(t, s) = Person("X");
        ASSERT_TRUE(ShapeTeams(teams, c.count, c.size, c.fit).ok()) << c.name;
        EXPECT_EQ(teams.TeamCount, c.count) << c.name;
        EXPECT_EQ(teams.TeamSize, c.size) << c.name;
        EXPECT_EQ(teams.TeamGrid.Teams(), c.gridTeams) << c.name;
        EXPECT_EQ(teams.TeamGrid.Slots(), c.gridSlots) << c.name;
        const TeamPlaces places(teams);
        EXPECT_EQ(places.Teams(), c.count) << c.name;
        EXPECT_EQ(places.Slots(), c.size) << c.name;
        // Only places within the shape count: Cover to 1 by 1 keeps the 2 by 2 grid, yet counts
        // just team 0, slot 0.
        EXPECT_EQ(TotalPlaced(teams), c.placed) << c.name;
    }
}

TEST(TeamGrid, AShapeOrGridOverTheLimitChangesNothing) {
    TeamState teams;
    ASSERT_TRUE(ShapeTeams(teams, 2, 100, GridFit::Empty).ok());
    // The shape alone would fit; the grid covering it and the wider old one would not.
    EXPECT_TRUE(ShapeFits(teams, 400, 50, GridFit::Fit).ok());
    for (const GridFit fit : {GridFit::Cover, GridFit::Empty, GridFit::Fit}) {
        // Cover must keep the old 100 slots, so 400 by 50 needs a grid of 400 by 100 = 40000
        // places; 999 by 50 = 49950 is over the limit under any fit.
        const int count = fit == GridFit::Cover ? 400 : 999;
        EXPECT_FALSE(ShapeFits(teams, count, 50, fit).ok());
        EXPECT_FALSE(ShapeTeams(teams, count, 50, fit).ok());
        EXPECT_EQ(teams.TeamCount, 2);
        EXPECT_EQ(teams.TeamSize, 100);
        EXPECT_EQ(teams.TeamGrid.Teams(), 2);
        EXPECT_EQ(teams.TeamGrid.Slots(), 100);
    }
}

TEST(ParticipantList, FirstPersonTakesTheEmptyElement) {
    TeamState p;
    AddParticipant(p, Person("A"));
    AddParticipant(p, Person("B"));
    // Two additions give two elements, not three, since the first fills the empty one; clearing
    // leaves one empty element, not none.
    ASSERT_EQ(p.ParticipantList.size(), 2u);
    EXPECT_EQ(p.ParticipantList[0].LastName.Text(), "A");
    ClearParticipantList(p);
    ASSERT_EQ(p.ParticipantList.size(), 1u);
    EXPECT_FALSE(p.ParticipantList[0].Occupied());
}

TEST(PositionList, Cases) {
    struct Case {
        std::vector<const char*> positions;
        std::vector<std::string> list;
        std::vector<int> index;
    } cases[] = {
        {{"Clerk"}, {""}, {0}},                           // one profile: one empty entry
        {{"", "Clerk"}, {"", "Clerk"}, {0, 1}},           // entry 0 stays empty
        {{"Clerk", "clerk"}, {"Clerk", "clerk"}, {0, 1}}, // case-sensitive
        {{"A", "B", "A", ""}, {"A", "B"}, {0, 1, 0, 0}},  //
    };
    for (const Case& c : cases) {
        PoolState pool;
        // The profile table is emptied first so that only the case's profiles are read.
        pool.ProfileTable.clear();
        for (const char* position : c.positions)
            pool.ProfileTable.push_back(Person("X", "", position));
        BuildPositionList(pool);
        std::vector<std::string> list;
        for (const auto& entry : pool.PositionList)
            list.push_back(entry.Text());
        EXPECT_EQ(list, c.list);
        // PositionIndex gives each profile its entry in the list; an empty position maps to 0,
        // which in the last case is entry "A".
        EXPECT_EQ(pool.PositionIndex, c.index);
    }
}

} // namespace
} // namespace qc
