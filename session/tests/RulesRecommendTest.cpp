#include "engine/Recommend.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "rules/BrokenRules.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "session/FormTeams.h"
#include "session/Primary.h"
#include "setup/Selection.h"
#include "support/Pools.h"
#include "support/RulePrint.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace qc {
namespace {

namespace fs = std::filesystem;

// Names P01, P02, ... keep the Available list in record order.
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

Rule T(std::vector<int> people) {
    return {RuleKind::Together, std::move(people)};
}
Rule A(std::vector<int> people) {
    return {RuleKind::Apart, std::move(people)};
}

// The recommendation under the pool's rules, formed as the command line forms it.
class RulesRecommend : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p.Pool.PoolPath = Path("Pool.qcp");
    }

    // P01..Pn; with every attribute's importance 0 all scores are equal, so without rules
    // the people go in list order along the serpentine: slot 0 to teams 1, 2, ..., slot 1
    // back from the last team.
    void WritePool(int count, const std::vector<int>& managers = {}) {
        std::vector<ProfileRecord> people;
        for (int k = 1; k <= count; ++k)
            people.push_back(test::Person(
                NameOf(k), "",
                std::find(managers.begin(), managers.end(), k) != managers.end() ? "Manager" : ""));
        test::WritePool(p.Pool.PoolPath, people);
        AttributeTable flat = DefaultAttributeSet();
        for (AttributeRecord& a : flat)
            a.GeneralImportance = 0;
        ASSERT_TRUE(WriteAttributeFile(AttributePath(p.Pool.PoolPath), flat));
        table = *LoadProfileTable(p.Pool.PoolPath);
    }

    void WriteRules(const RuleSet& rules) {
        ASSERT_TRUE(WriteRulesFile(RulesPath(p.Pool.PoolPath), rules, PersonNames(table)));
    }

    Result<std::optional<Improvement>> Form(int teams, int size,
                                            std::vector<TeamPlacement> placements = {}) {
        TeamRequest request;
        request.objective = Fixed(teams, size);
        request.placements = std::move(placements);
        return FormTeams(p, request);
    }

    // Each team as its members' names, "-" for an empty place.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        const TeamPlaces places(p.Teams);
        for (int t = 0; t < places.Teams(); ++t) {
            std::string row;
            for (int s = 0; s < places.Slots(); ++s)
                row += (s ? " " : "") +
                       (places.Occupied(t, s) ? places.At(t, s).LastName.Text() : std::string("-"));
            rows.push_back(row);
        }
        return rows;
    }

    int Broken(const RuleSet& rules) const {
        return FindBrokenRules(rules, MembersOf(p.Teams, p.Pool.ProfileTable)).Count();
    }

    Primary p;
    ProfileTable table;
};

struct PlantedCase {
    const char* name;
    int people;
    int teams;
    int size;
    std::vector<TeamPlacement> byHand; // team from 1
    RuleSet rules;
    std::vector<std::string> rows; // under the rules
    const char* leftOut;           // LeftOutMessage, "" for nobody
};

void PrintTo(const PlantedCase& c, std::ostream* os) {
    *os << c.name;
}

class Planted : public RulesRecommend, public ::testing::WithParamInterface<PlantedCase> {};

// Each case's rules are ones the recommendation without them breaks; under them it breaks
// none, and whoever it cannot place without breaking one is told.
TEST_P(Planted, TheRecommendationKeepsRulesItWouldOtherwiseBreak) {
    const PlantedCase& c = GetParam();
    WritePool(c.people);
    ASSERT_TRUE(Form(c.teams, c.size, c.byHand));
    EXPECT_GT(Broken(c.rules), 0) << "the case plants no rule the recommendation would break";

    WriteRules(c.rules);
    auto formed = Form(c.teams, c.size, c.byHand);
    ASSERT_TRUE(formed) << formed.error().Message();
    EXPECT_EQ(p.Rules.Rules, c.rules);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(Broken(c.rules), 0);
    EXPECT_EQ(LeftOutMessage(p), c.leftOut);
    // Whoever was left out is still checked in the list, to be placed by hand.
    for (const RuleLeftOut& left : p.Rules.LeftOut) {
        const int item = p.Setup.Available.IndexOfRecord(left.Record);
        ASSERT_GE(item, 0);
        EXPECT_TRUE(p.Setup.Available.Item(item).Checked);
    }
}

const PlantedCase kPlanted[] = {
    {"ApartPartsTwoWhoWouldShareATeam",
     6,
     2,
     3,
     {},
     {A({1, 4})},
     {"P01 P05 P06", "P02 P03 P04"},
     ""},
    {"TogetherJoinsTwoWhoWouldBeParted",
     6,
     2,
     3,
     {},
     {T({1, 2})},
     {"P01 P02 P05", "P03 P04 P06"},
     ""},
    {"RoomIsKeptForThePartnerStillToCome",
     6,
     2,
     3,
     {},
     {T({1, 6})},
     {"P01 P04 P06", "P02 P03 P05"},
     ""},
    {"AGroupGoesWhereThereIsRoomForAll",
     6,
     2,
     3,
     {{1, 4}, {1, 5}},
     {T({1, 2, 3})},
     {"P04 P05 P06", "P01 P02 P03"},
     ""},
    {"KeptApartFromSomeoneWhoseGroupIsElsewhere",
     6,
     3,
     2,
     {},
     {T({1, 2}), A({2, 3})},
     {"P01 P02", "P03 P06", "P04 P05"},
     ""},
    {"LeftOutWhenTheOnlyPlaceIsBesideSomeoneKeptApart",
     4,
     2,
     2,
     {{1, 1}},
     {A({1, 4})},
     {"P01 -", "P02 P03"},
     "P04 was left without a place, as every place left would break a rule: Keep apart: P01; "
     "P04."},
    {"GroupsLeftOutWhenNoTeamHasRoomForThem",
     6,
     2,
     3,
     {},
     {T({1, 2}), T({3, 4}), T({5, 6})},
     {"P01 P02 -", "P03 P04 -"},
     "2 people were left without a place, as every place left would break a rule:\n"
     "P05 (Keep together: P05; P06)\n"
     "P06 (Keep together: P05; P06)"},
};

INSTANTIATE_TEST_SUITE_P(Rules, Planted, ::testing::ValuesIn(kPlanted),
                         [](const auto& info) { return std::string(info.param.name); });

// Team 1 lacks a manager, and the only manager left is kept apart from its member: the
// structure, which says what a team should contain, gives way to the rule, which is hard,
// and the place goes to the best person the rule allows.
TEST_F(RulesRecommend, TheStructureGivesWayWhereOnlyPeopleKeptOutWouldMeetIt) {
    WritePool(5, {2, 5});
    TeamRequest request;
    request.objective = Fixed(2, 2);
    request.structure = {"Manager"};
    request.placements = {{1, 1}};
    auto formed = FormTeams(p, request);
    ASSERT_TRUE(formed) << formed.error().Message();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"P01 P05", "P02 P03"}));

    const RuleSet rules = {A({1, 2}), A({1, 5})};
    WriteRules(rules);
    formed = FormTeams(p, request);
    ASSERT_TRUE(formed) << formed.error().Message();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"P01 P04", "P02 P03"}));
    EXPECT_EQ(Broken(rules), 0);
    EXPECT_EQ(LeftOutMessage(p), "");
}

TEST_F(RulesRecommend, RefusesRulesThatCannotAllBeMetNamingEachConflictAndRunsNothing) {
    WritePool(6);
    WriteRules({A({1, 2, 3}), T({4, 5}), A({5, 4})});
    auto formed = Form(2, 3, {{1, 1}, {1, 2}});
    ASSERT_FALSE(formed);
    EXPECT_EQ(formed.error().Message(),
              "The rules cannot all be met, so no teams were recommended:\n"
              "P01; P02 and P03 are kept apart (Keep apart: P01; P02; P03), which takes 3 teams, "
              "and there are 2.\n"
              "P05 and P04 are kept together (Keep together: P04; P05) and kept apart (Keep "
              "apart: P05; P04).\n"
              "P01 and P02 are kept apart (Keep apart: P01; P02; P03), but both are placed in "
              "team 1.");
    // The hand placements stand; nobody else was placed, and everyone else is still checked.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"P01 P02 -", "- - -"}));
    EXPECT_EQ(p.Setup.Available.CheckedCount(), 4);
    EXPECT_FALSE(RecommendConflicts(p).empty());
}

TEST_F(RulesRecommend, RefusesToRecommendUnderRulesThatCouldNotBeRead) {
    WritePool(4);
    WriteBytes(RulesPath(p.Pool.PoolPath), "rule,people\r\napart,P01,P09\r\n");
    EXPECT_FALSE(Refresh(p));
    ASSERT_TRUE(p.Rules.Unreadable);
    EXPECT_EQ(p.Rules.Unreadable->Message(), "Could not read the rules of the pool from " +
                                                 RulesPath(p.Pool.PoolPath) +
                                                 ": Row 2: no one in the pool is named \"P09\"");
    p.Setup.Objective = Fixed(2, 2);
    ASSERT_TRUE(SelectAll(p.Teams, p.Setup));
    const Status refused = Recommend(p);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().Message(),
              "Could not read the rules of the pool from " + RulesPath(p.Pool.PoolPath) +
                  ": Row 2: no one in the pool is named \"P09\"; mend or remove the rules file, "
                  "then read the pool again, to recommend teams");
    EXPECT_EQ(TotalPlaced(p.Teams), 0);
    // The file mended, the pool read again: the rules are in force.
    WriteRules({A({1, 2})});
    ASSERT_TRUE(Refresh(p));
    EXPECT_FALSE(p.Rules.Unreadable);
    EXPECT_EQ(p.Rules.Rules, (RuleSet{A({1, 2})}));
}

TEST_F(RulesRecommend, TakesTheRulesTheRequestChooses) {
    WritePool(6);
    WriteRules({T({1, 2})});
    const std::string other = Path("Other.rules.csv");
    ASSERT_TRUE(WriteRulesFile(other, {A({1, 4})}, PersonNames(table)));

    TeamRequest request;
    request.objective = Fixed(2, 3);
    request.rules.Source = RulesChoice::From::File;
    request.rules.File = other;
    ASSERT_TRUE(FormTeams(p, request));
    EXPECT_EQ(p.Rules.Rules, (RuleSet{A({1, 4})}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"P01 P05 P06", "P02 P03 P04"}));

    request.rules.Source = RulesChoice::From::None;
    ASSERT_TRUE(FormTeams(p, request));
    EXPECT_TRUE(p.Rules.Rules.empty());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"P01 P04 P05", "P02 P03 P06"}));

    request.rules.File = Path("Missing.rules.csv");
    request.rules.Source = RulesChoice::From::File;
    auto missing = FormTeams(p, request);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().Message(), "Could not read the rules from " +
                                             Path("Missing.rules.csv") +
                                             ": No such file or directory");

    // New teammates: who shared a team before is kept apart, besides the pool's rules.
    WriteBytes(Path("Earlier.csv"), "\xEF\xBB\xBFTeam,Slot,Last Name,First Name,Position,Record\r\n"
                                    "1,1,P01,,,1\r\n1,2,P04,,,4\r\n1,3,Gone,,,\r\n");
    request.rules.Source = RulesChoice::From::PoolFile;
    request.rules.ApartFromTeams = {Path("Earlier.csv")};
    ASSERT_TRUE(FormTeams(p, request));
    EXPECT_EQ(p.Rules.Rules, (RuleSet{T({1, 2}), A({1, 4})}));
    EXPECT_EQ(p.Rules.Notes,
              (std::vector<std::string>{Path("Earlier.csv") +
                                        ": Row 4: \"Gone\" is no longer in the pool; left out."}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"P01 P02 P05", "P03 P04 P06"}));
}

// Rules that bind none of the people in play, or none at all, leave the recommendation as
// it is without rules: the same teams on pools of every kind.
TEST_F(RulesRecommend, RulesThatBindNobodyInPlayChangeNothing) {
    std::mt19937 random(20240917);
    const auto draw = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const char* positions[] = {"", "Clerk", "Manager", "Driver"};
    for (int round = 0; round < 12; ++round) {
        const int count = draw(8, 40);
        std::vector<ProfileRecord> people;
        for (int k = 1; k <= count; ++k) {
            // The structure's positions are always there.
            ProfileRecord r = test::Person(NameOf(k), "", positions[k <= 2 ? k : draw(0, 3)]);
            for (int a = 0; a < AttributeCount; ++a) {
                r.OwnLevels[a] = static_cast<std::int16_t>(draw(0, 3));
                r.CompatLevels[a] = static_cast<std::int16_t>(draw(-3, 3));
            }
            people.push_back(r);
        }
        test::WritePool(p.Pool.PoolPath, people);
        fs::remove(AttributePath(p.Pool.PoolPath));
        fs::remove(RulesPath(p.Pool.PoolPath));
        table = *LoadProfileTable(p.Pool.PoolPath);
        TeamRequest request;
        request.objective = Fixed(draw(1, 5), draw(1, 6));
        request.structure = {"Manager", round % 2 ? "Clerk" : NoneChoice};
        // Every fourth person is out of play; someone else is placed by hand.
        std::vector<int> include;
        for (int k = 1; k <= count; ++k)
            if (k % 4 != 0)
                include.push_back(k);
        const auto byHand = include.begin() + draw(0, static_cast<int>(include.size()) - 1);
        request.placements = {{1, *byHand}};
        include.erase(byHand);
        request.include = include;

        ASSERT_TRUE(FormTeams(p, request)) << round;
        const std::vector<std::string> without = Rows();
        const std::string listing = p.Setup.Controls.Results;

        // Rules among the people left out of play (every fourth), and one between someone
        // in play and someone not.
        RuleSet idle;
        for (int k = 4; k + 4 <= count; k += 8)
            idle.push_back(k % 16 == 4 ? T({k, k + 4}) : A({k, k + 4}));
        idle.push_back(T({include.front(), 4}));
        WriteRules(idle);
        ASSERT_TRUE(FormTeams(p, request)) << round;
        EXPECT_EQ(p.Rules.Rules, idle) << round;
        EXPECT_EQ(Rows(), without) << round;
        EXPECT_EQ(p.Setup.Controls.Results, listing) << round;
        EXPECT_TRUE(p.Rules.LeftOut.empty()) << round;
    }
}

// Random rules on random pools: whatever the recommendation does, it breaks no rule, and
// each person included is placed, left out for a rule, or left over for want of places.
TEST_F(RulesRecommend, NeverBreaksARuleOnRandomPools) {
    std::mt19937 random(7011);
    const auto draw = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    int recommended = 0;
    for (int round = 0; round < 60; ++round) {
        const int count = draw(6, 30);
        std::vector<ProfileRecord> people;
        for (int k = 1; k <= count; ++k) {
            ProfileRecord r = test::Person(NameOf(k), "", k % 3 ? "Clerk" : "Manager");
            for (int a = 0; a < AttributeCount; ++a) {
                r.OwnLevels[a] = static_cast<std::int16_t>(draw(0, 3));
                r.CompatLevels[a] = static_cast<std::int16_t>(draw(-3, 3));
            }
            people.push_back(r);
        }
        test::WritePool(p.Pool.PoolPath, people);
        table = *LoadProfileTable(p.Pool.PoolPath);
        RuleSet rules;
        for (int r = draw(1, 6); r > 0; --r) {
            std::vector<int> named;
            for (int n = draw(2, 3); n > 0; --n) {
                const int k = draw(1, count);
                if (std::find(named.begin(), named.end(), k) == named.end())
                    named.push_back(k);
            }
            if (named.size() >= 2)
                rules.push_back({draw(0, 2) ? RuleKind::Apart : RuleKind::Together, named});
        }
        WriteRules(rules);
        TeamRequest request;
        request.objective = Fixed(draw(2, 5), draw(2, 5));
        request.structure = {"Manager"};
        if (draw(0, 1))
            request.placements = {{1, draw(1, count)}};
        auto formed = FormTeams(p, request);
        if (!formed) {
            // Refused for conflicts, with nothing recommended.
            EXPECT_EQ(formed.error().reason.rfind("The rules cannot all be met", 0), 0u)
                << formed.error().Message();
            continue;
        }
        ++recommended;
        EXPECT_EQ(Broken(rules), 0) << round;
        int empty = 0;
        const TeamPlaces places(p.Teams);
        for (int t = 0; t < places.Teams(); ++t)
            for (int s = 0; s < places.Slots(); ++s)
                empty += !places.Occupied(t, s);
        const int waiting = p.Setup.Available.CheckedCount();
        EXPECT_EQ(static_cast<int>(p.Rules.LeftOut.size()) > 0, empty > 0 && waiting > 0) << round;
        EXPECT_LE(static_cast<int>(p.Rules.LeftOut.size()), waiting) << round;
    }
    EXPECT_GT(recommended, 15);
}

} // namespace
} // namespace qc
