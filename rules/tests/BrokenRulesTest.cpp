#include "rules/BrokenRules.h"

#include "support/Pools.h"
#include "support/RulePrint.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

using test::Person;

TEST(BrokenRules, NamesPerTeamTheRulesItBreaksAndCountsEachRuleOnce) {
    // Record k is "Pk".
    std::vector<ProfileRecord> pool;
    for (int k = 1; k <= 9; ++k)
        pool.push_back(Person("P" + std::to_string(k)));
    const PersonNames names(pool);
    const RuleSet rules = {
        {RuleKind::Apart, {1, 2, 3}},    // 1 and 2 share team 0
        {RuleKind::Together, {4, 5, 6}}, // 4 in team 1, 5 in team 2, 6 not placed
        {RuleKind::Together, {7, 9}},    // 9 not placed: nothing broken
        {RuleKind::Apart, {3, 8}},       // apart as asked
        {RuleKind::Apart, {2, 1}},       // the same two again
    };
    const TeamMembers teams = {{1, 2, 7}, {3, 4}, {5, 8, 0}};
    const BrokenRules broken = FindBrokenRules(rules, teams);
    EXPECT_EQ(broken.Count(), 3);
    EXPECT_EQ(broken.Rules, (std::vector<int>{0, 1, 4}));
    ASSERT_EQ(broken.PerTeam.size(), 3u);
    EXPECT_EQ(broken.PerTeam[0], (std::vector<BrokenRule>{{0, {1, 2}}, {4, {2, 1}}}));
    EXPECT_EQ(broken.PerTeam[1], (std::vector<BrokenRule>{{1, {4, 5}}}));
    EXPECT_EQ(broken.PerTeam[2], (std::vector<BrokenRule>{{1, {4, 5}}}));
    EXPECT_EQ(BreaksText(broken.PerTeam[0], rules, names),
              "Breaks: keep apart P1 and P2 / keep apart P2 and P1");
    EXPECT_EQ(BreaksText(broken.PerTeam[1], rules, names), "Breaks: keep together P4 and P5");
    EXPECT_EQ(BreaksText({}, rules, names), "");

    const BrokenRules none = FindBrokenRules(rules, {{1, 4, 5, 6, 8}, {2, 7, 9}, {3}});
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.PerTeam, (std::vector<std::vector<BrokenRule>>(3)));
}

TEST(TeamMembers, MatchesPlacedPeopleToRecordsTwinsInTeamOrder) {
    ProfileRecord twin = Person("Twin", "Tom");
    const std::vector<ProfileRecord> pool = {Person("Lee", "Ann"), twin, Person("Kim", "Bo"), twin,
                                             twin};
    TeamState teams;
    ASSERT_TRUE(ShapeTeams(teams, 3, 2, GridFit::Empty));
    teams.TeamGrid.At(0, 1) = twin;
    teams.TeamGrid.At(1, 0) = pool[2];
    teams.TeamGrid.At(2, 0) = twin;
    teams.TeamGrid.At(2, 1) = Person("Gone", "Away");
    // The twin of record 2 is still in the list: the placed ones are records 4 and 5.
    EXPECT_EQ(MembersOf(teams, pool, std::vector<int>{2}), (TeamMembers{{4}, {3}, {5, 0}}));
    EXPECT_EQ(MembersOf(teams, pool), (TeamMembers{{2}, {3}, {4, 0}}));
    // The places of a shape the teams are about to take: the grid's part of it.
    EXPECT_EQ(MembersOf(teams.TeamGrid, 4, 1, pool), (TeamMembers{{}, {3}, {2}, {}}));
}

} // namespace
} // namespace qc
