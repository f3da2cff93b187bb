#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "rules/BrokenRules.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "session/FormTeams.h"
#include "session/Primary.h"
#include "support/Pools.h"
#include "support/Teams.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Improve Teams under the open pool's rules, as the main window and the command line run
// it through the session.

namespace qc {
namespace {

std::string NameOf(int k) {
    return (k < 10 ? "P0" : "P") + std::to_string(k);
}

Objective Fixed(int teams, int size) {
    Objective o;
    o.OnePerson = false;
    o.Multiple = true;
    o.Everyone = false;
    o.Some = true;
    o.SomeAmountTeamsDesired = teams;
    o.SomePeoplePerTeam = size;
    return o;
}

class RulesImprove : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
    }

    int Broken(const RuleSet& rules) const {
        std::vector<int> listed;
        for (const AvailableItem& item : p.Setup.Available.Items())
            listed.push_back(item.RecordNumber);
        return FindBrokenRules(rules, MembersOf(p.Teams, p.Pool.ProfileTable, listed)).Count();
    }

    // The records of the people in one team with `record`, by the rules' reading.
    std::vector<int> TeammatesOf(int record) const {
        std::vector<int> listed;
        for (const AvailableItem& item : p.Setup.Available.Items())
            listed.push_back(item.RecordNumber);
        for (const std::vector<int>& team : MembersOf(p.Teams, p.Pool.ProfileTable, listed))
            if (std::ranges::find(team, record) != team.end())
                return team;
        return {};
    }

    static ImproveLimits Work() {
        ImproveLimits limits;
        limits.Budget = std::chrono::minutes(10);
        limits.Work = 200'000;
        return limits;
    }

    Primary p;
};

// The recommendation leaves P06 out for a rule, a place of team 1 empty; Improve Teams
// brings P06 in where the rule allows, someone moving to the empty place, and the session
// no longer counts P06 among those left out, nor lists them.
TEST_F(RulesImprove, BringsInWhomTheRecommendationLeftOut) {
    std::vector<ProfileRecord> people;
    for (int k = 1; k <= 6; ++k)
        people.push_back(test::Person(NameOf(k)));
    test::WritePool(p.Pool.PoolPath, people);
    AttributeTable flat = DefaultAttributeSet();
    for (AttributeRecord& a : flat)
        a.GeneralImportance = 0;
    ASSERT_TRUE(WriteAttributeFile(AttributePath(p.Pool.PoolPath), flat));
    const RuleSet rules = {{RuleKind::Apart, {6, 1}}};
    ASSERT_TRUE(WriteRulesFile(RulesPath(p.Pool.PoolPath), rules,
                               PersonNames(*LoadProfileTable(p.Pool.PoolPath))));
    TeamRequest request;
    request.objective = Fixed(3, 2);
    ASSERT_TRUE(FormTeams(p, request));
    ASSERT_EQ(p.Rules.LeftOut.size(), 1u);
    ASSERT_EQ(p.Rules.LeftOut.front().Record, 6);
    ASSERT_GE(p.Setup.Available.IndexOfRecord(6), 0);

    const Improvement improvement = ImproveTeams(p, Work());
    EXPECT_EQ(improvement.BroughtIn, 1);
    EXPECT_EQ(Broken(rules), 0);
    EXPECT_EQ(TotalPlaced(p.Teams), 6);
    EXPECT_TRUE(p.Rules.LeftOut.empty());
    EXPECT_EQ(LeftOutMessage(p), "");
    EXPECT_LT(p.Setup.Available.IndexOfRecord(6), 0);
    EXPECT_NE(ImprovementMessage(improvement).find("One person included but not placed"),
              std::string::npos);
}

// Who is who for the rules: each person in play by their own record, those placed and
// those waiting in the Available list alike.
TEST_F(RulesImprove, NamesThePeopleInPlayByTheirRecords) {
    test::PrepareRecommendation(p, Path("Pool.qcp"), 30, 5, 5, 4, {}, 61);
    p.Rules.Rules = {{RuleKind::Apart, {20, 21}}};
    ASSERT_TRUE(Recommend(p));
    const std::vector<const ProfileRecord*> inPlay = PeopleInPlay(p);
    const std::vector<int> records = RecordsInPlay(p);
    ASSERT_EQ(records.size(), inPlay.size());
    ASSERT_GT(inPlay.size(), static_cast<std::size_t>(TotalPlaced(p.Teams))) << "some wait";
    for (std::size_t k = 0; k < records.size(); ++k) {
        ASSERT_GE(records[k], 1);
        EXPECT_EQ(p.Pool.ProfileTable[records[k] - 1], *inPlay[k]) << "person " << k;
    }
    const ImproveRules rules = ImproveRulesOf(p);
    EXPECT_EQ(rules.Rules, p.Rules.Rules);
    EXPECT_EQ(rules.InPlay, records);
}

// The improvement without rules puts two people together; with the pool's rules keeping
// them apart, Improve Teams through the session does not, as the command line's
// `recommend --improve` runs it too.
TEST_F(RulesImprove, KeepsThePoolsRules) {
    const auto form = [&](const RuleSet& rules) {
        p.Rules = RulesState{};
        test::PrepareRecommendation(p, Path("Pool.qcp"), 40, 8, 5, 0, {}, 62);
        p.Rules.Rules = rules;
        EXPECT_TRUE(Recommend(p));
    };
    form({});
    const TeamMembers greedy = MembersOf(p.Teams, p.Pool.ProfileTable);
    ImproveTeams(p, Work());
    // Two whom the improvement brings together from different teams.
    int first = 0, second = 0;
    for (const std::vector<int>& team : MembersOf(p.Teams, p.Pool.ProfileTable))
        for (const int a : team)
            for (const int b : team) {
                const auto teamOf = [&](int record) {
                    for (std::size_t t = 0; t < greedy.size(); ++t)
                        if (std::ranges::find(greedy[t], record) != greedy[t].end())
                            return static_cast<int>(t);
                    return -1;
                };
                if (first == 0 && a < b && teamOf(a) >= 0 && teamOf(b) >= 0 &&
                    teamOf(a) != teamOf(b)) {
                    first = a;
                    second = b;
                }
            }
    ASSERT_GT(first, 0);
    const RuleSet rules = {{RuleKind::Apart, {first, second}}};
    form(rules);
    ASSERT_EQ(Broken(rules), 0);
    const Improvement improvement = ImproveTeams(p, Work());
    EXPECT_GT(improvement.Moved, 0);
    EXPECT_EQ(Broken(rules), 0);
    const std::vector<int> mates = TeammatesOf(first);
    EXPECT_EQ(std::ranges::find(mates, second), mates.end());
}

} // namespace
} // namespace qc
