#include "session/ListedRules.h"

#include "pool/TeamState.h"
#include "support/Pools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

using test::Person;

// Six people, A to F; the teams 3 x 2 hold A, B | C, D | E, NONE, and F is in the list.
class ListedRules : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B", "C", "D", "E", "F"})
            table_.push_back(Person(name));
        teams_.TeamCount = 3;
        teams_.TeamSize = 2;
        ASSERT_TRUE(ClearTeamGrid(teams_).ok());
        const int seats[][3] = {{0, 0, 1}, {0, 1, 2}, {1, 0, 3}, {1, 1, 4}, {2, 0, 5}};
        for (const auto& [team, slot, record] : seats)
            teams_.TeamGrid.At(team, slot) = table_[record - 1];
    }

    std::optional<StatedRules> Stated(const RuleSet& rules) const {
        const int unplaced[] = {6};
        return StatedRulesOf(rules, teams_, table_, unplaced);
    }

    std::vector<ProfileRecord> table_;
    TeamState teams_;
};

TEST_F(ListedRules, NoRulesListNothing) {
    EXPECT_EQ(Stated({}), std::nullopt);
}

// Every rule in words, and each broken one with its team: a rule to keep apart once for
// each team that breaks it, with the people it holds; one to keep together once, with the
// teams it is split between. Someone not placed breaks nothing.
TEST_F(ListedRules, ListsEveryRuleAndEachBrokenOneWithItsTeams) {
    using K = RuleKind;
    const RuleSet rules = {
        {K::Together, {1, 3, 5}}, {K::Apart, {1, 2, 6}},    {K::Together, {1, 2}},
        {K::Apart, {1, 6}},       {K::Apart, {4, 3, 2, 1}},
    };
    const std::optional<StatedRules> stated = Stated(rules);
    ASSERT_TRUE(stated);
    EXPECT_EQ(stated->InForce,
              (std::vector<std::string>{"Keep together: A; C; E", "Keep apart: A; B; F",
                                        "Keep together: A; B", "Keep apart: A; F",
                                        "Keep apart: D; C; B; A"}));
    EXPECT_EQ(stated->Broken,
              (std::vector<std::string>{"Teams 1, 2 and 3: keep together A; C and E",
                                        "Team 1: keep apart A and B", "Team 1: keep apart B and A",
                                        "Team 2: keep apart D and C"}));
}

TEST_F(ListedRules, RulesAllMetListNoneBroken) {
    const RuleSet rules = {{RuleKind::Together, {3, 4}}, {RuleKind::Apart, {1, 3, 5}}};
    const std::optional<StatedRules> stated = Stated(rules);
    ASSERT_TRUE(stated);
    EXPECT_EQ(stated->InForce.size(), 2u);
    EXPECT_TRUE(stated->Broken.empty());
}

} // namespace
} // namespace qc
