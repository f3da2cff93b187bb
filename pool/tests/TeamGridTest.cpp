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
    p.TeamSize = 2;
    ASSERT_TRUE(ResizeTeamGrid(p, 1, 1).ok());
    EXPECT_EQ(TotalPlaced(p), 4);
    EXPECT_TRUE(HasSeveralMembers(p, 0));
}

TEST(TeamGrid, RefusesMoreThanTheLimitAndStaysAsItWas) {
    TeamState p;
    p.TeamCount = 999;
    p.TeamSize = 999;
    const Status status = ClearTeamGrid(p);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.error().reason.find("32767"), std::string::npos);
    EXPECT_EQ(p.TeamGrid.Teams(), 1);
    EXPECT_EQ(p.TeamGrid.Slots(), 1);
    EXPECT_TRUE(p.TeamGrid.Reset(1, 32767).ok());
}

TEST(ParticipantList, FirstPersonTakesTheEmptyElement) {
    TeamState p;
    AddParticipant(p, Person("A"));
    AddParticipant(p, Person("B"));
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
        pool.ProfileTable.clear();
        for (const char* position : c.positions)
            pool.ProfileTable.push_back(Person("X", "", position));
        BuildPositionList(pool);
        std::vector<std::string> list;
        for (const auto& entry : pool.PositionList)
            list.push_back(entry.Text());
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(pool.PositionIndex, c.index);
    }
}

} // namespace
} // namespace qc
