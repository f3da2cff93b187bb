/*
 * Checks how BoundRules binds a rule set to the records in play, each taken by its position in the
 * records list. The tests cover which people form groups, which together rules a group carries,
 * the apart sets and the groups in them, the clashes, and which rules bind nobody.
 */
#include "rules/BoundRules.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

std::vector<std::vector<int>> GroupsOf(const BoundRules& bound) {
    std::vector<std::vector<int>> groups;
    for (int g = 0; g < bound.Groups(); ++g)
        groups.emplace_back(bound.Members(g).begin(), bound.Members(g).end());
    return groups;
}

TEST(BoundRules, JoinsOverlappingTogetherRulesAndKeepsGroupsApart) {
    // Records 10..17 in play as people 0..7; record 99 is not in play.
    const std::vector<int> records = {10, 11, 12, 13, 14, 15, 16, 17};
    const RuleSet rules = {
        {RuleKind::Together, {10, 11}},      {RuleKind::Together, {12, 13}},
        {RuleKind::Together, {11, 12}},      // joins the first two into one group
        {RuleKind::Apart, {13, 14, 99}},     // group {10..13} apart from 14
        {RuleKind::Together, {16, 99}},      // one person in play: asks nothing
        {RuleKind::Apart, {15, 14, 10, 11}}, // 10 and 11 share a group: a clash
    };
    const BoundRules bound(rules, records);
    EXPECT_FALSE(bound.Empty());
    // Rules 0 to 2 join records 10 to 13 into group 0. Records 14 and 15, named only by apart
    // rules, each form a group of one, and records 16 and 17 fall in no group.
    EXPECT_EQ(GroupsOf(bound), (std::vector<std::vector<int>>{{0, 1, 2, 3}, {4}, {5}}));
    EXPECT_EQ(bound.GroupOf(6), -1);
    EXPECT_EQ(bound.GroupOf(7), -1);
    const std::vector<int> together(bound.TogetherRules(0).begin(), bound.TogetherRules(0).end());
    EXPECT_EQ(together, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(bound.TogetherRules(1).empty());

    ASSERT_EQ(bound.ApartSets(), 2);
    EXPECT_EQ(bound.ApartRule(0), 3);
    EXPECT_EQ(std::vector<int>(bound.ApartGroups(0).begin(), bound.ApartGroups(0).end()),
              (std::vector<int>{0, 1}));
    EXPECT_EQ(bound.ApartRule(1), 5);
    // Rule 5 lists its groups in order of first appearance, each once, even though records 10 and
    // 11 both fall in group 0.
    EXPECT_EQ(std::vector<int>(bound.ApartGroups(1).begin(), bound.ApartGroups(1).end()),
              (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(std::vector<int>(bound.ApartSetsOf(1).begin(), bound.ApartSetsOf(1).end()),
              (std::vector<int>{0, 1}));

    ASSERT_EQ(bound.Clashes().size(), 1u);
    const BoundRules::Clash& clash = bound.Clashes().front();
    EXPECT_EQ(clash.ApartRule, 5);
    EXPECT_EQ(clash.Group, 0);
    EXPECT_EQ(clash.First, 0);
    EXPECT_EQ(clash.Second, 1);
}

TEST(BoundRules, RulesWithoutTwoPeopleInPlayBindNobody) {
    const RuleSet rules = {{RuleKind::Together, {1, 2}}, {RuleKind::Apart, {3, 4, 4}}};
    EXPECT_TRUE(BoundRules(rules, std::vector<int>{1, 3, 5}).Empty());
    // Both 4s in the play list are one person, so the apart rule still has fewer than two people
    // in play.
    EXPECT_TRUE(BoundRules(rules, std::vector<int>{4, 4, 9}).Empty());
    EXPECT_TRUE(BoundRules({}, std::vector<int>{1, 2}).Empty());
    EXPECT_TRUE(BoundRules().Empty());
    // A record listed twice is its first place.
    const BoundRules twice(rules, std::vector<int>{1, 2, 1});
    EXPECT_EQ(twice.GroupOf(0), 0);
    EXPECT_EQ(twice.GroupOf(1), 0);
    // The second place of record 1 is left out of every group.
    EXPECT_EQ(twice.GroupOf(2), -1);
}

} // namespace
} // namespace qc
