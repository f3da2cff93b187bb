#include "improve/Improve.h"
#include "rules/BrokenRules.h"
#include "simulator/Expected.h"

#include "support/RandomTeams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// Improve Teams under rules between people. The people of test::RandomTeams are named
// P0, P1, ... in the order they are in play; here person Pk is record k + 1 of the pool.

namespace qc {
namespace {

using test::RandomTeams;
using Shape = test::TeamsShape;

ImproveLimits Work(std::uint64_t steps = 100'000) {
    ImproveLimits limits;
    limits.Budget = std::chrono::minutes(10);
    limits.Work = steps;
    return limits;
}

int RecordOf(const ProfileRecord& person) {
    return std::stoi(person.LastName.Text().substr(1)) + 1;
}

ImproveRules Under(const SimulationInput& input, RuleSet rules, std::vector<int> leftOut = {}) {
    ImproveRules under{std::move(rules), {}, std::move(leftOut)};
    for (const ProfileRecord& person : input.BaselinePool)
        under.InPlay.push_back(RecordOf(person));
    return under;
}

TeamMembers Members(const SimulationInput& input) {
    const TeamGrid& grid = input.Teams.TeamGrid;
    TeamMembers members(static_cast<std::size_t>(input.Teams.TeamCount));
    for (int t = 0; t < input.Teams.TeamCount; ++t)
        for (int s = 0; s < input.Teams.TeamSize; ++s)
            if (grid.At(t, s).Occupied())
                members[t].push_back(RecordOf(grid.At(t, s)));
    return members;
}

int Broken(const RuleSet& rules, const SimulationInput& input) {
    return FindBrokenRules(rules, Members(input)).Count();
}

double Sum(const SimulationInput& input) {
    double sum = 0;
    for (const auto& team : ExpectedMemberPoints(input))
        for (const double points : team)
            sum += points;
    return sum;
}

// The team of each record, -1 for someone in no team.
std::vector<int> TeamOf(const SimulationInput& input) {
    std::vector<int> team(input.BaselinePool.size() + 1, -1);
    const TeamMembers members = Members(input);
    for (std::size_t t = 0; t < members.size(); ++t)
        for (const int record : members[t])
            team[record] = static_cast<int>(t);
    return team;
}

// Records of the people placed by hand, with their places.
std::vector<std::pair<int, std::pair<int, int>>> ByHand(const SimulationInput& input) {
    std::vector<std::pair<int, std::pair<int, int>>> byHand;
    const TeamGrid& grid = input.Teams.TeamGrid;
    for (int t = 0; t < grid.Teams(); ++t)
        for (int s = 0; s < grid.Slots(); ++s)
            if (grid.At(t, s).Occupied() && !grid.Recommended(t, s))
                byHand.push_back({RecordOf(grid.At(t, s)), {t, s}});
    return byHand;
}

std::vector<int> Occupied(const SimulationInput& input) {
    std::vector<int> count;
    for (int t = 0; t < input.Teams.TeamCount; ++t) {
        int members = 0;
        for (int s = 0; s < input.Teams.TeamSize; ++s)
            members += input.Teams.TeamGrid.At(t, s).Occupied();
        count.push_back(members);
    }
    return count;
}

// How many of the structure's places each team fills.
std::vector<int> Filled(const SimulationInput& input, const std::vector<std::string>& structure) {
    std::vector<int> filled;
    for (int t = 0; t < input.Teams.TeamCount; ++t) {
        std::vector<std::string> held;
        for (int s = 0; s < input.Teams.TeamSize; ++s)
            if (input.Teams.TeamGrid.At(t, s).Occupied())
                held.push_back(input.Teams.TeamGrid.At(t, s).Position.Text());
        int count = 0;
        for (const std::string& position : structure)
            if (const auto it = std::ranges::find(held, position); it != held.end()) {
                held.erase(it);
                ++count;
            }
        filled.push_back(count);
    }
    return filled;
}

// Rules that the improvement without rules breaks, planted on the teams it started from,
// which keep them: people it brings together kept apart, people of one team at the start
// whom it parts kept together, a group through two overlapping rules kept together and
// kept apart from someone it would join. Only the recommendation's people are named, and
// a case that finds too few such people fails rather than pass on no rules at all.
RuleSet PlantRules(const SimulationInput& start, const SimulationInput& free, int apart,
                   int together, bool overlapping) {
    const std::vector<int> before = TeamOf(start);
    const std::vector<int> after = TeamOf(free);
    std::vector<int> movable;
    const TeamGrid& grid = start.Teams.TeamGrid;
    for (int t = 0; t < start.Teams.TeamCount; ++t)
        for (int s = 0; s < start.Teams.TeamSize; ++s)
            if (grid.At(t, s).Occupied() && grid.Recommended(t, s))
                movable.push_back(RecordOf(grid.At(t, s)));
    RuleSet rules;
    std::vector<bool> named(before.size(), false);
    const auto fresh = [&](int p, int q) { return !named[p] && !named[q]; };
    for (const int p : movable)
        for (const int q : movable)
            if (p < q && apart > 0 && fresh(p, q) && before[p] != before[q] && after[p] >= 0 &&
                after[p] == after[q]) {
                rules.push_back({RuleKind::Apart, {p, q}});
                named[p] = named[q] = true;
                --apart;
            }
    for (const int p : movable)
        for (const int q : movable)
            if (p < q && together > 0 && fresh(p, q) && before[p] == before[q] &&
                after[p] != after[q]) {
                rules.push_back({RuleKind::Together, {q, p}});
                named[p] = named[q] = true;
                --together;
            }
    if (overlapping) {
        // a and b, b and c kept together (one team at the start), d kept apart from c
        // where the improvement without rules puts d with c.
        bool planted = false;
        for (const int a : movable)
            for (const int b : movable)
                for (const int c : movable) {
                    if (planted || a == b || b == c || a == c || !fresh(a, b) || named[c] ||
                        before[a] != before[b] || before[b] != before[c])
                        continue;
                    for (const int d : movable)
                        if (!planted && !named[d] && d != a && d != b && d != c && after[d] >= 0 &&
                            after[d] == after[c] && before[d] != before[c]) {
                            rules.push_back({RuleKind::Together, {a, b}});
                            rules.push_back({RuleKind::Together, {c, b}});
                            rules.push_back({RuleKind::Apart, {d, c}});
                            named[a] = named[b] = named[c] = named[d] = true;
                            planted = true;
                        }
                }
        EXPECT_TRUE(planted) << "no overlapping group to plant";
    }
    EXPECT_EQ(apart, 0) << "too few pairs the improvement brings together";
    EXPECT_EQ(together, 0) << "too few pairs the improvement parts";
    return rules;
}

struct PlantedCase {
    Shape shape;
    int apart, together;
    bool overlapping;
};

// Pools with rules that the improvement without them would break: after it, no rule is
// broken, the sum is no lower, the hand placements, the team sizes and the structure
// stand, and the same input gives the same teams. Pools large enough for the annealing's
// walks, dealt in halves among them, run on two threads.
TEST(ImproveTeamsUnderRules, BreaksNoRuleTheFreeImprovementWouldBreak) {
    const PlantedCase cases[] = {
        {{"kept apart, twelve in four teams of three", 12, 4, 3, 0, {}, 41}, 2, 0, false},
        {{"kept together, sixteen in four teams of four", 16, 4, 4, 0, {}, 42}, 0, 2, false},
        {{"both, with people placed by hand", 24, 6, 4, 4, {}, 43}, 2, 2, false},
        {{"overlapping groups under a structure", 30, 6, 5, 0, {"Manager", "Clerk"}, 44},
         1,
         1,
         true},
        {{"many teams of four, by hand and a structure", 72, 18, 4, 4, {"Manager", "Clerk"}, 45},
         4,
         3,
         true},
        {{"sixty-four teams of three, dealt in halves", 192, 64, 3, 5, {"Manager"}, 46},
         8,
         6,
         true},
    };
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.shape.name);
        const SimulationInput start = RandomTeams(c.shape);
        const ImproveLimits limits = Work(1'000'000);
        SimulationInput free = start;
        ImproveTeams(free, c.shape.structure, limits);
        const RuleSet rules = PlantRules(start, free, c.apart, c.together, c.overlapping);
        ASSERT_EQ(Broken(rules, start), 0);
        ASSERT_GT(Broken(rules, free), 0);

        SimulationInput improved = start;
        const Improvement result =
            ImproveTeams(improved, c.shape.structure, limits, {}, Under(start, rules));
        EXPECT_TRUE(result.Finished());
        EXPECT_EQ(Broken(rules, improved), 0);
        EXPECT_EQ(result.BrokenBefore, 0);
        EXPECT_EQ(result.BrokenAfter, 0);
        EXPECT_GE(Sum(improved), Sum(start));
        EXPECT_GT(result.Moved, 0);
        EXPECT_EQ(ByHand(improved), ByHand(start));
        EXPECT_EQ(Occupied(improved), Occupied(start));
        const std::vector<int> filledBefore = Filled(start, c.shape.structure);
        const std::vector<int> filledAfter = Filled(improved, c.shape.structure);
        for (std::size_t t = 0; t < filledBefore.size(); ++t)
            EXPECT_GE(filledAfter[t], filledBefore[t]) << "structure of team " << t;
        // People kept together and in one team stay there: a group moves only whole.
        const std::vector<int> teamBefore = TeamOf(start);
        const std::vector<int> teamAfter = TeamOf(improved);
        for (const Rule& rule : rules) {
            if (rule.Kind != RuleKind::Together)
                continue;
            for (const int p : rule.People) {
                EXPECT_EQ(teamAfter[p], teamBefore[p]) << "P" << p - 1 << " kept together";
            }
        }

        for (const int threads : {1, 2}) {
            SimulationInput again = start;
            ImproveLimits other = limits;
            other.Threads = threads;
            ImproveTeams(again, c.shape.structure, other, {}, Under(start, rules));
            EXPECT_EQ(Members(again), Members(improved)) << threads << " threads";
        }
    }
}

// Rules that bind nobody the improvement can move or bring in, as when the rules name
// people out of play or one person in play alone: the teams are those without rules.
TEST(ImproveTeamsUnderRules, RulesThatBindNobodyInPlayChangeNothing) {
    const Shape shape{"", 24, 6, 4, 4, {"Manager"}, 47};
    const SimulationInput start = RandomTeams(shape);
    const int outOfPlay = static_cast<int>(start.BaselinePool.size()) + 5;
    const RuleSet rules = {{RuleKind::Apart, {outOfPlay, outOfPlay + 1}},
                           {RuleKind::Together, {1, outOfPlay + 2}}};
    SimulationInput free = start;
    const Improvement without = ImproveTeams(free, shape.structure, Work());
    SimulationInput under = start;
    const Improvement with = ImproveTeams(under, shape.structure, Work(), {}, Under(start, rules));
    EXPECT_EQ(Members(under), Members(free));
    EXPECT_EQ(with.Moved, without.Moved);
    EXPECT_EQ(ImprovementMessage(with), ImprovementMessage(without));
}

// The best sum over every placement the improvement may make that meets every rule: each
// place the recommendation filled given to each person who may take it (those it placed
// and those in play left unplaced), but for people placed by hand and people who share a
// team with someone they are kept together with, who stay; the structure's places of no
// team fewer than before. None when no placement meets every rule. Written plainly.
std::optional<double> BestUnderRules(const SimulationInput& start,
                                     const std::vector<std::string>& structure,
                                     const RuleSet& rules) {
    SimulationInput teams = start;
    TeamGrid& grid = teams.Teams.TeamGrid;
    const std::vector<int> teamOf = TeamOf(start);
    const auto held = [&](int record) {
        for (const Rule& rule : rules)
            if (rule.Kind == RuleKind::Together && Names(rule, record))
                for (const int q : rule.People)
                    if (q != record && teamOf[record] >= 0 && teamOf[q] == teamOf[record])
                        return true;
        return false;
    };
    std::vector<std::pair<int, int>> places;
    std::vector<ProfileRecord> people = start.BaselinePool;
    for (int t = 0; t < grid.Teams(); ++t)
        for (int s = 0; s < grid.Slots(); ++s)
            if (grid.At(t, s).Occupied()) {
                if (grid.Recommended(t, s) && !held(RecordOf(grid.At(t, s))))
                    places.emplace_back(t, s);
                else
                    people.erase(std::ranges::find(people, grid.At(t, s)));
            }
    const std::vector<int> filled = Filled(start, structure);
    std::vector<bool> used(people.size(), false);
    std::optional<double> best;
    const std::function<void(std::size_t)> place = [&](std::size_t k) {
        if (k == places.size()) {
            const std::vector<int> now = Filled(teams, structure);
            for (std::size_t t = 0; t < now.size(); ++t)
                if (now[t] < filled[t])
                    return;
            if (Broken(rules, teams) == 0)
                best =
                    std::max(best.value_or(-std::numeric_limits<double>::infinity()), Sum(teams));
            return;
        }
        for (std::size_t p = 0; p < people.size(); ++p)
            if (!used[p]) {
                used[p] = true;
                grid.At(places[k].first, places[k].second) = people[p];
                place(k + 1);
                used[p] = false;
            }
    };
    place(0);
    return best;
}

struct ProvenCase {
    Shape shape;
    RuleSet rules;
};

// Besides the rules of a case, two that the best teams without rules break: two people
// they put in one team kept apart, and two of different teams (not of one team at the
// start, where they would stay) kept together. Only people who may move are named.
RuleSet PlantOnOptimum(const SimulationInput& start, const SimulationInput& free,
                       const RuleSet& fixed) {
    std::vector<bool> byHand(start.BaselinePool.size() + 1, false);
    for (const auto& [record, place] : ByHand(start))
        byHand[record] = true;
    // Two people a rule of the case names already are left alone: a second rule between
    // them could leave no teams at all.
    const auto free2 = [&](int p, int q) {
        if (byHand[p] || byHand[q])
            return false;
        for (const Rule& rule : fixed)
            if (Names(rule, p) && Names(rule, q))
                return false;
        return true;
    };
    const std::vector<int> before = TeamOf(start);
    const std::vector<int> after = TeamOf(free);
    const int people = static_cast<int>(start.BaselinePool.size());
    std::optional<Rule> apart, together;
    for (int p = 1; p <= people; ++p)
        for (int q = p + 1; q <= people; ++q) {
            if (!free2(p, q) || after[p] < 0 || after[q] < 0)
                continue;
            if (!apart && after[p] == after[q])
                apart = Rule{RuleKind::Apart, {p, q}};
            else if (!together && after[p] != after[q] && (before[p] < 0 || before[p] != before[q]))
                together = Rule{RuleKind::Together, {p, q}};
        }
    // In teams of two with one placed by hand in each, nobody who may move shares a team.
    RuleSet planted;
    for (const std::optional<Rule>& rule : {apart, together})
        if (rule) {
            EXPECT_EQ(Broken({*rule}, free), 1) << "a planted rule the free optimum keeps";
            planted.push_back(*rule);
        }
    EXPECT_FALSE(planted.empty()) << "too few people to plant a rule on";
    return planted;
}

// On pools small enough to prove, the best teams under the rules are those of the
// enumeration, whether the start keeps the rules or breaks them.
TEST(ImproveTeamsUnderRules, ProvesTheBestTeamsThatMeetEveryRule) {
    const ProvenCase cases[] = {
        // P0-P2 in team 1, P3-P5 in team 2, P6-P8 waiting.
        {{"kept apart, three waiting", 6, 2, 3, 0, {}, 51},
         {{RuleKind::Apart, {1, 4}}, {RuleKind::Apart, {2, 7, 8}}}},
        {{"kept together across the teams and the bench", 6, 2, 3, 0, {}, 52},
         {{RuleKind::Together, {1, 2}}, {RuleKind::Together, {4, 8}}}},
        {{"overlapping, with a manager asked", 6, 2, 3, 0, {"Manager"}, 53},
         {{RuleKind::Together, {1, 7}},
          {RuleKind::Together, {7, 8}},
          {RuleKind::Apart, {8, 5, 2}}}},
        {{"the start breaks both kinds", 6, 2, 3, 0, {}, 54},
         {{RuleKind::Apart, {1, 2}}, {RuleKind::Together, {3, 5}}}},
        {{"by hand in teams of two", 6, 3, 2, 2, {}, 55},
         {{RuleKind::Apart, {1, 3, 5}}, {RuleKind::Together, {2, 8}}}},
    };
    for (const ProvenCase& c : cases) {
        SCOPED_TRACE(c.shape.name);
        const SimulationInput start = RandomTeams(c.shape);
        SimulationInput free = start;
        ASSERT_EQ(ImproveTeams(free, c.shape.structure, Work()).End, ImproveEnd::Proven);
        RuleSet rules = c.rules;
        for (const Rule& planted : PlantOnOptimum(start, free, c.rules))
            rules.push_back(planted);
        SimulationInput improved = start;
        const Improvement result =
            ImproveTeams(improved, c.shape.structure, Work(), {}, Under(start, rules));
        const std::optional<double> best = BestUnderRules(start, c.shape.structure, rules);
        ASSERT_TRUE(best);
        EXPECT_EQ(result.End, ImproveEnd::Proven);
        EXPECT_FALSE(result.NoTeamsMeetRules);
        EXPECT_EQ(Broken(rules, improved), 0);
        EXPECT_EQ(result.BrokenAfter, 0);
        EXPECT_EQ(result.BrokenBefore, Broken(rules, start));
        EXPECT_NEAR(Sum(improved), *best, 1e-9 * std::abs(*best));
        EXPECT_NE(ImprovementMessage(result).find("best teams possible"), std::string::npos);
    }
}

// Teams that break rules, as the team board lets the user leave them: the improvement
// mends what a swap can, before any gain, breaks nothing new, and tells the rules broken
// before and after. On pools too large for the exact search, so that the mending alone
// does it.
TEST(ImproveTeamsUnderRules, MendsTheRulesTheStartBreaksWhereItCan) {
    // Teams of four: P0-P3 in team 1, P4-P7 in team 2, ...; every fourth placed by hand
    // (P0, P4, P8, ...).
    const Shape shape{"", 40, 10, 4, 4, {}, 56};
    struct Case {
        const char* name;
        RuleSet rules;
        int before, after;
    };
    const Case cases[] = {
        {"two kept apart in one team", {{RuleKind::Apart, {2, 3}}}, 1, 0},
        {"kept together in two teams, one placed by hand",
         {{RuleKind::Together, {1, 7}}, {RuleKind::Together, {10, 14}}},
         2,
         0},
        {"three kept apart in one team, one by hand", {{RuleKind::Apart, {1, 2, 3, 4}}}, 1, 0},
        {"a break among people by hand stays, the rest mended",
         {{RuleKind::Together, {1, 5}}, {RuleKind::Apart, {6, 7}}, {RuleKind::Apart, {9, 10}}},
         3,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimulationInput start = RandomTeams(shape);
        ASSERT_EQ(Broken(c.rules, start), c.before);
        SimulationInput improved = start;
        const Improvement result =
            ImproveTeams(improved, shape.structure, Work(), {}, Under(start, c.rules));
        EXPECT_EQ(result.BrokenBefore, c.before);
        EXPECT_EQ(result.BrokenAfter, c.after);
        EXPECT_EQ(Broken(c.rules, improved), c.after);
        EXPECT_EQ(ByHand(improved), ByHand(start));
        EXPECT_EQ(Occupied(improved), Occupied(start));
        const std::string told = ImprovementMessage(result);
        const std::string broke = "The teams broke " + std::to_string(c.before) +
                                  (c.before == 1 ? " rule" : " rules") + " between people";
        EXPECT_NE(told.find(broke), std::string::npos) << told;
        // Whatever the start breaks that the mending leaves, nothing newly broken: each
        // rule broken after was broken before.
        const BrokenRules now = FindBrokenRules(c.rules, Members(improved));
        const BrokenRules was = FindBrokenRules(c.rules, Members(start));
        for (const int rule : now.Rules)
            EXPECT_NE(std::ranges::find(was.Rules, rule), was.Rules.end()) << "rule " << rule;
        // Mended by joining, not by leaving: nobody kept together with someone leaves the
        // teams.
        const std::vector<int> teamBefore = TeamOf(start);
        const std::vector<int> teamAfter = TeamOf(improved);
        for (const Rule& rule : c.rules) {
            if (rule.Kind != RuleKind::Together)
                continue;
            for (const int p : rule.People) {
                EXPECT_FALSE(teamBefore[p] >= 0 && teamAfter[p] < 0) << "P" << p - 1 << " left";
            }
        }
    }
}

// Where no teams meet every rule, the exact search says so, and the teams break no more
// rules than they did.
TEST(ImproveTeamsUnderRules, SaysWhenNoTeamsMeetEveryRule) {
    // P0-P2 in team 1, P3-P5 in team 2; P0 and P3 placed by hand. P6-P8 wait.
    const Shape shape{"", 6, 2, 3, 3, {}, 57};
    const SimulationInput start = RandomTeams(shape);
    std::vector<ProfileRecord> nobodyWaits(start.BaselinePool.begin() + 6,
                                           start.BaselinePool.end());
    struct Case {
        const char* name;
        RuleSet rules;
        std::vector<ProfileRecord> keptOut;
    };
    const Case cases[] = {
        {"people placed by hand kept together in two teams", {{RuleKind::Together, {1, 4}}}, {}},
        {"more kept apart than the teams hold apart, nobody waiting",
         {{RuleKind::Apart, {2, 3, 5}}},
         nobodyWaits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulationInput improved = start;
        const Improvement result =
            ImproveTeams(improved, shape.structure, Work(), c.keptOut, Under(start, c.rules));
        EXPECT_TRUE(result.NoTeamsMeetRules);
        EXPECT_NE(result.End, ImproveEnd::Proven);
        EXPECT_TRUE(result.Finished());
        EXPECT_EQ(result.BrokenAfter, 1);
        EXPECT_EQ(Broken(c.rules, improved), 1);
        const std::string told = ImprovementMessage(result);
        EXPECT_NE(told.find("No teams meet every rule"), std::string::npos) << told;
        EXPECT_EQ(told.find("best teams possible"), std::string::npos) << told;
    }
}

// People a rule kept out of the teams take the places the recommendation left empty,
// where no rule keeps them out any more, or the place of someone who moves to one; a group
// kept together only into one team with room for all of it, or into the team its people
// are in.
TEST(ImproveTeamsUnderRules, BringsInThoseARuleKeptOut) {
    // Teams of three, every third placed by hand; three more wait. With eleven: P0-P2,
    // P3-P5, P6-P8, P9-P10 and one empty place; with ten, two empty places in team 4.
    const Shape eleven{"", 11, 4, 3, 3, {}, 58};
    const Shape ten{"", 10, 4, 3, 3, {}, 59};
    struct Case {
        const char* name;
        const Shape& shape;
        RuleSet rules;
        std::vector<int> leftOut;
        std::vector<int> in;        // of the left out, who takes an empty place
        std::vector<int> out;       // and who stays out of the teams
        std::vector<int> notInLast; // and who is not in the last team
    };
    const Case cases[] = {
        {"into the one empty place", eleven, {{RuleKind::Apart, {12, 2}}}, {12}, {12}, {}, {}},
        {"joining the one kept together with them",
         eleven,
         {{RuleKind::Together, {11, 13}}},
         {13},
         {13},
         {},
         {}},
        {"kept apart from someone in the team with room: another moves there",
         eleven,
         {{RuleKind::Apart, {12, 10}}},
         {12},
         {12},
         {},
         {12}},
        {"kept apart from someone placed by hand in every team",
         eleven,
         {{RuleKind::Apart, {14, 1, 4, 7, 10}}},
         {14},
         {},
         {14},
         {}},
        {"a group into the team with room for it",
         ten,
         {{RuleKind::Together, {11, 12}}},
         {11, 12},
         {11, 12},
         {},
         {}},
        {"a group kept apart from the team with room",
         ten,
         {{RuleKind::Together, {11, 12}}, {RuleKind::Apart, {11, 10}}},
         {11, 12},
         {},
         {},
         {11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SimulationInput start = RandomTeams(c.shape);
        SimulationInput improved = start;
        const Improvement result =
            ImproveTeams(improved, c.shape.structure, Work(), {}, Under(start, c.rules, c.leftOut));
        EXPECT_EQ(Broken(c.rules, improved), 0);
        EXPECT_GE(result.BroughtIn, static_cast<int>(c.in.size()));
        EXPECT_EQ(ByHand(improved), ByHand(start));
        const std::vector<int> teamOf = TeamOf(improved);
        for (const int p : c.in)
            EXPECT_GE(teamOf[p], 0) << "P" << p - 1 << " brought in";
        for (const int p : c.out)
            EXPECT_LT(teamOf[p], 0) << "P" << p - 1 << " stays out";
        for (const int p : c.notInLast)
            EXPECT_NE(teamOf[p], 3) << "P" << p - 1 << " kept out of the last team";
        // Those brought in to a group stay with it, and it with them.
        for (const Rule& rule : c.rules)
            if (rule.Kind == RuleKind::Together && std::ranges::all_of(rule.People, [&](int p) {
                    return std::ranges::find(c.in, p) != c.in.end() || teamOf[p] >= 0;
                }))
                for (const int p : rule.People) {
                    EXPECT_EQ(teamOf[p], teamOf[rule.People.front()]) << "P" << p - 1;
                }
        // Only people left out for a rule take empty places.
        int places = 0;
        for (const int members : Occupied(improved))
            places += members;
        EXPECT_EQ(places, c.shape.people + static_cast<int>(c.in.size()));
    }
}

// Someone brought in where a rule kept them out stays in the teams, though another who
// waits would score more in their place: bringing them in comes before any gain. Each of
// those who wait, in turn, is the one a rule kept out, welcomed least, on a pool the exact
// search proves.
TEST(ImproveTeamsUnderRules, ThoseBroughtInStayInTheTeams) {
    const Shape shape{"", 11, 4, 3, 3, {}, 58};
    for (const int waiting : {12, 13, 14}) {
        SCOPED_TRACE("P" + std::to_string(waiting - 1) + " left out");
        SimulationInput start = RandomTeams(shape);
        // Whom every team welcomes least.
        for (auto& level : start.BaselinePool[waiting - 1].CompatLevels)
            level = -5;
        for (auto& level : start.BaselinePool[waiting - 1].OwnLevels)
            level = 0;
        SimulationInput improved = start;
        const Improvement result =
            ImproveTeams(improved, shape.structure, Work(), {},
                         Under(start, {{RuleKind::Apart, {waiting, 2}}}, {waiting}));
        EXPECT_EQ(result.End, ImproveEnd::Proven);
        EXPECT_GE(TeamOf(improved)[waiting], 0);
    }
}

TEST(ImprovementMessage, TellsTheRulesBrokenBeforeAndAfter) {
    struct Case {
        std::optional<double> before, after;
        int moved, broughtIn;
        ImproveEnd end;
        int brokenBefore, brokenAfter;
        bool noneMeet;
        const char* text;
    };
    const Case cases[] = {
        {12.4, 18.6, 5, 0, ImproveEnd::Searched, 2, 0, false,
         "Improved the expected gain from +12% to +19%. The teams broke 2 rules between people; "
         "now they break none. The search did all its work; better teams may exist."},
        {12.4, 10.2, 2, 0, ImproveEnd::Proven, 3, 1, false,
         "The expected gain went from +12% to +10%. The teams broke 3 rules between people; now "
         "they break 1. These are the best teams possible under the rules."},
        {12.4, 12.9, 2, 1, ImproveEnd::Searched, 1, 1, true,
         "Improved the expected gain from +12% to +13%. One person included but not placed took "
         "a place. The teams still break 1 rule between people, which no allowed move mends. No "
         "teams meet every rule between people, so none are the best possible under the rules."},
        {7.0, 7.0, 0, 0, ImproveEnd::Proven, 2, 2, true,
         "No swap of people between teams raises the expected gain of +7%. The teams still break "
         "2 rules between people, which no allowed moves mend. No teams meet every rule between "
         "people, so none are the best possible under the rules."},
        {7.0, 7.0, 0, 0, ImproveEnd::OutOfTime, 1, 1, false,
         "No better teams were found; the expected gain stays +7%. The teams still break 1 rule "
         "between people, which no allowed move mends. The time ran out before the search "
         "finished; better teams may exist."},
    };
    for (const Case& c : cases) {
        Improvement improvement{c.before, c.after, c.moved, c.broughtIn, c.end};
        improvement.BrokenBefore = c.brokenBefore;
        improvement.BrokenAfter = c.brokenAfter;
        improvement.NoTeamsMeetRules = c.noneMeet;
        EXPECT_EQ(ImprovementMessage(improvement), c.text);
    }
}

} // namespace
} // namespace qc
