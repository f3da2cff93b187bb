#include "session/ListedRules.h"

#include "output/TeamListing.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/TeamState.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "session/TeamGains.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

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

// The print-out and the export of the teams as the main window makes them: the pool's rules
// read with it, the teams recommended, then changed by hand.
class ListedRulesOfThePool : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
        std::vector<ProfileRecord> people;
        for (const char* name : {"P01", "P02", "P03", "P04", "P05"})
            people.push_back(test::Person(name));
        test::WritePool(p.Pool.PoolPath, people);
        AttributeTable flat = DefaultAttributeSet();
        for (AttributeRecord& a : flat)
            a.GeneralImportance = 0;
        ASSERT_TRUE(WriteAttributeFile(AttributePath(p.Pool.PoolPath), flat));
    }

    // Two teams of two from everyone, in list order along the serpentine.
    void Recommended() {
        ASSERT_TRUE(Refresh(p));
        Objective two;
        two.OnePerson = false;
        two.Multiple = true;
        two.Everyone = false;
        two.Some = true;
        two.SomeAmountTeamsDesired = 2;
        two.SomePeoplePerTeam = 2;
        ASSERT_TRUE(AcceptObjective(p, two));
        ASSERT_TRUE(SelectAll(p));
        ASSERT_TRUE(Recommend(p));
    }

    std::string Exported() {
        const std::string file = Path("Teams.txt");
        EXPECT_TRUE(ExportTeams(p, file));
        return ReadBytes(file);
    }

    Primary p;
};

TEST_F(ListedRulesOfThePool, WithoutRulesTheExportAndPrintOutAreAsTheyWere) {
    Recommended();
    EXPECT_EQ(Exported(), ListingBytes(TeamListing(p.Teams, p.Pool.PoolPath)));
    EXPECT_EQ(PrintedTeamListing(p),
              TeamListing(p.Teams, p.Pool.PoolPath, StatedGainsOf(p), std::nullopt));
}

TEST_F(ListedRulesOfThePool, TheExportAndPrintOutListTheRulesAndThoseTheTeamsBreak) {
    ASSERT_TRUE(WriteRulesFile(RulesPath(p.Pool.PoolPath),
                               {{RuleKind::Apart, {1, 4}}, {RuleKind::Together, {2, 3}}},
                               PersonNames(*LoadProfileTable(p.Pool.PoolPath))));
    Recommended();
    const std::vector<std::string> teams = TeamListing(p.Teams, p.Pool.PoolPath);
    const std::vector<std::string> met = {"",
                                          "",
                                          "Rules:",
                                          "",
                                          "\tKeep apart: P01; P04",
                                          "\tKeep together: P02; P03",
                                          "",
                                          "",
                                          "Broken rules: none"};
    std::vector<std::string> listed = teams;
    listed.insert(listed.end(), met.begin(), met.end());
    EXPECT_EQ(Exported(), ListingBytes(listed));
    std::vector<std::string> printed = PrintedTeamListing(p);
    ASSERT_GE(printed.size(), met.size());
    EXPECT_EQ(
        std::vector<std::string>(printed.end() - static_cast<long>(met.size()), printed.end()),
        met);

    // Under the rules the teams are P01, P05 and P02, P03. P01 and P02 change places, as on
    // the team board: P02 leaves P03.
    std::swap(p.Teams.TeamGrid.At(0, 0), p.Teams.TeamGrid.At(1, 0));
    const std::vector<std::string> after = TeamListing(p.Teams, p.Pool.PoolPath);
    ASSERT_EQ(std::vector<std::string>(after.begin() + 5, after.end()),
              (std::vector<std::string>{"Team 1", "", "\tP02", "\tP05", "", "", "Team 2", "",
                                        "\tP01", "\tP03"}));
    const std::vector<std::string> broken = {"",
                                             "",
                                             "Rules:",
                                             "",
                                             "\tKeep apart: P01; P04",
                                             "\tKeep together: P02; P03",
                                             "",
                                             "",
                                             "Broken rules:",
                                             "",
                                             "\tTeams 1 and 2: keep together P02 and P03"};
    listed = after;
    listed.insert(listed.end(), broken.begin(), broken.end());
    EXPECT_EQ(Exported(), ListingBytes(listed));
    printed = PrintedTeamListing(p);
    ASSERT_GE(printed.size(), broken.size());
    EXPECT_EQ(
        std::vector<std::string>(printed.end() - static_cast<long>(broken.size()), printed.end()),
        broken);
}

} // namespace
} // namespace qc
