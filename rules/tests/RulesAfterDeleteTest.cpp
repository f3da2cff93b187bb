/*
 * Tests RulesWithout, which takes a deleted record out of every rule, moves each higher record
 * number down by one and drops any rule left with one person, and DeleteNotice, which puts the
 * change into words. TakenOutOf and Dropped hold indices into the old rule set, and the notice
 * quotes rules as they read before the delete.
 */
#include "rules/RulesAfterDelete.h"

#include "support/Pools.h"
#include "support/RulePrint.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

TEST(RulesAfterDelete, TakesThePersonOutRenumbersTheLaterOnesAndDropsRulesLeftAlone) {
    std::vector<ProfileRecord> pool;
    for (const char* name : {"Ann", "Bo", "Cy", "Di", "Ed"})
        pool.push_back(test::Person(name));
    const PersonNames before(pool);
    const RuleSet rules = {
        {RuleKind::Apart, {1, 3, 5}},
        {RuleKind::Together, {3, 2}},
        {RuleKind::Together, {4, 5}},
        {RuleKind::Apart, {5, 1}},
    };
    // Deleting 3: rule 0 becomes 1 and 4 (5 moved down), rule 1 keeps only 2 and goes, rule 2
    // becomes 3 and 4, and rule 3 becomes 4 and 1.
    const RulesAfterDelete after = RulesWithout(rules, 3);
    EXPECT_EQ(after.Rules, (RuleSet{{RuleKind::Apart, {1, 4}},
                                    {RuleKind::Together, {3, 4}},
                                    {RuleKind::Apart, {4, 1}}}));
    EXPECT_EQ(after.TakenOutOf, (std::vector<int>{0}));
    EXPECT_EQ(after.Dropped, (std::vector<int>{1}));
    EXPECT_EQ(DeleteNotice(after, 3, rules, before),
              "Cy was taken out of 2 rules when the profile was deleted:\n"
              "Keep apart: Ann; Cy; Ed keeps the others apart still.\n"
              "Keep together: Cy; Bo went, as only one person was left in it.");

    const RulesAfterDelete last = RulesWithout(rules, 5);
    EXPECT_EQ(last.Rules, (RuleSet{{RuleKind::Apart, {1, 3}}, {RuleKind::Together, {3, 2}}}));
    EXPECT_EQ(DeleteNotice(last, 5, rules, before),
              "Ed was taken out of 3 rules when the profile was deleted:\n"
              "Keep apart: Ann; Cy; Ed keeps the others apart still.\n"
              "Keep together: Di; Ed went, as only one person was left in it.\n"
              "Keep apart: Ed; Ann went, as only one person was left in it.");

    const RulesAfterDelete untouched = RulesWithout(rules, 9);
    EXPECT_EQ(untouched.Rules, rules);
    EXPECT_EQ(DeleteNotice(untouched, 9, rules, before), "");
    // Deleting record 1, which no rule names, still moves later numbers down, so 2 and 4 become 1
    // and 3, while the notice stays empty.
    const RuleSet later = {{RuleKind::Apart, {2, 4}}};
    const RulesAfterDelete first = RulesWithout(later, 1);
    EXPECT_EQ(first.Rules, (RuleSet{{RuleKind::Apart, {1, 3}}}));
    EXPECT_EQ(DeleteNotice(first, 1, later, before), "");
}

} // namespace
} // namespace qc
