/*
 * Drives FindConflicts through a table of cases and compares the sentence ConflictText makes of
 * each conflict found, in order, with the expected texts. Each case gives a team count, a team
 * size, people already placed, an optional list of the people in play and a rule set. A shared
 * pool of twelve people labelled P1 to P12 lets the expected sentences name people by label. A
 * second test checks the fields of two RuleConflict values directly, and the message
 * ConflictsMessage builds from a list of them.
 */
#include "rules/Conflicts.h"

#include "support/Pools.h"
#include "support/RulePrint.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

// People P1 to P12, record k labelled "Pk".
std::vector<ProfileRecord> Pool() {
    std::vector<ProfileRecord> pool;
    for (int k = 1; k <= 12; ++k)
        pool.push_back(test::Person("P" + std::to_string(k)));
    return pool;
}

// T and A build a together or an apart rule over the given record numbers, which keeps each case
// in the table on one short line.
const Rule T(std::vector<int> people) {
    return {RuleKind::Together, std::move(people)};
}
const Rule A(std::vector<int> people) {
    return {RuleKind::Apart, std::move(people)};
}

// One table row: teams and size set the shape; placed lists pairs of record and zero-based team,
// shown one-based in the texts; candidates, when set, limits which people count; texts holds the
// expected sentences.
struct ConflictCase {
    const char* name;
    int teams;
    int size;
    std::vector<PlacedPerson> placed;
    std::optional<std::vector<int>> candidates;
    RuleSet rules;
    std::vector<std::string> texts; // one per conflict, in order
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const ConflictCase& c, std::ostream* os) {
    *os << c.name;
}

class Conflicts : public ::testing::TestWithParam<ConflictCase> {};

TEST_P(Conflicts, NamesEachConflictWithItsPeopleAndRules) {
    const ConflictCase& c = GetParam();
    const std::vector<ProfileRecord> pool = Pool();
    const PersonNames names(pool);
    // The second argument is brace-built from the case's teams, size, placed and candidates, in
    // that order.
    const std::vector<RuleConflict> found =
        FindConflicts(c.rules, {c.teams, c.size, c.placed, c.candidates});
    std::vector<std::string> texts;
    for (const RuleConflict& conflict : found)
        texts.push_back(ConflictText(conflict, c.rules, names));
    EXPECT_EQ(texts, c.texts);
}

// Worked examples: in TogetherBiggerThanATeamThroughOverlap, the two rules share P2, so P1, P2 and
// P3 need one team of 3 while teams hold 2. In OnlyThePeopleInPlayCount, candidates 1, 2 and 5
// leave two of the together rule's three people, which fit a team of 2, and two of the apart
// rule's four, which fit in 3 teams, so nothing conflicts. SeveralInTheOrderOfTheKinds shows the
// order follows the kind of conflict, not the order of the rules.
const ConflictCase kCases[] = {
    {"None", 3, 2, {{4, 0}}, std::nullopt, {T({1, 2}), A({1, 3, 4}), T({5, 6})}, {}},
    {"TogetherBiggerThanATeamThroughOverlap",
     3,
     2,
     {},
     std::nullopt,
     {T({1, 2}), T({2, 3})},
     {"P1; P2 and P3 are kept together (Keep together: P1; P2, Keep together: P2; P3), which "
      "takes a team of 3, and the teams have 2 places."}},
    {"OnlyThePeopleInPlayCount",
     3,
     2,
     {},
     std::vector<int>{1, 2, 5},
     {T({1, 2, 3}), A({1, 5, 6, 7})},
     {}},
    {"ApartMoreThanTeams",
     2,
     5,
     {},
     std::nullopt,
     {A({1, 2, 3})},
     {"P1; P2 and P3 are kept apart (Keep apart: P1; P2; P3), which takes 3 teams, and there "
      "are 2."}},
    {"ApartInOneTeam",
     1,
     5,
     {},
     std::nullopt,
     {A({1, 2})},
     {"P1 and P2 are kept apart (Keep apart: P1; P2), which takes 2 teams, and there is 1."}},
    {"TogetherAndApartThroughOverlap",
     3,
     5,
     {},
     std::nullopt,
     {T({1, 2}), T({2, 3}), A({3, 1})},
     {"P3 and P1 are kept together (Keep together: P2; P3, Keep together: P1; P2) and kept "
      "apart (Keep apart: P3; P1)."}},
    {"TogetherPlacedInTwoTeams",
     3,
     5,
     {{1, 0}, {2, 1}},
     std::nullopt,
     {T({1, 2})},
     {"P1 and P2 are kept together (Keep together: P1; P2), but P1 is placed in team 1 and P2 "
      "in team 2."}},
    {"ApartPlacedInOneTeam",
     3,
     5,
     {{2, 1}, {1, 1}},
     std::nullopt,
     {A({1, 2})},
     {"P1 and P2 are kept apart (Keep apart: P1; P2), but both are placed in team 2."}},
    {"ApartFromSomeoneWhoseGroupIsPlaced",
     3,
     5,
     {{1, 0}, {3, 0}},
     std::nullopt,
     {T({1, 2}), A({2, 3})},
     {"P2 and P3 are kept apart (Keep apart: P2; P3), but P2 must join P1, placed in team 1, "
      "and P3 is placed in team 1 (Keep together: P1; P2)."}},
    {"GroupBiggerThanTheRoomLeftInAnyTeam",
     3,
     3,
     {{4, 0}, {5, 1}, {6, 2}},
     std::nullopt,
     {T({1, 2, 3})},
     {"P1; P2 and P3 are kept together (Keep together: P1; P2; P3), which takes 3 places in one "
      "team, and no team has more than 2 left."}},
    {"GroupBiggerThanTheRoomLeftInItsTeam",
     3,
     3,
     {{1, 0}, {4, 0}},
     std::nullopt,
     {T({1, 2, 3})},
     {"P2 and P3 must join P1 in team 1 (Keep together: P1; P2; P3), and team 1 has room for 1 "
      "more, not 2."}},
    {"TwoGroupsBoundToOneTeam",
     3,
     4,
     {{1, 0}, {4, 0}},
     std::nullopt,
     {T({1, 2}), T({4, 5, 6})},
     {"P2; P5 and P6 must join P1 and P4 in team 1 (Keep together: P1; P2, Keep together: P4; "
      "P5; P6), and team 1 has room for 2 more, not 3."}},
    {"GroupsTeamFull",
     2,
     2,
     {{1, 1}, {4, 1}},
     std::nullopt,
     {T({1, 2})},
     {"P2 must join P1 in team 2 (Keep together: P1; P2), and team 2 is full."}},
    {"SeveralInTheOrderOfTheKinds",
     2,
     2,
     {{7, 0}, {8, 0}},
     std::nullopt,
     {A({7, 8}), A({1, 2, 3}), T({4, 5, 6})},
     {"P4; P5 and P6 are kept together (Keep together: P4; P5; P6), which takes a team of 3, and "
      "the teams have 2 places.",
      "P1; P2 and P3 are kept apart (Keep apart: P1; P2; P3), which takes 3 teams, and there are "
      "2.",
      "P7 and P8 are kept apart (Keep apart: P7; P8), but both are placed in team 1."}},
};

// Each case runs as its own test, named after its name field.
INSTANTIATE_TEST_SUITE_P(Rules, Conflicts, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// For the chain T(1,2), T(2,3), A(3,1), the rule indices are expected as 1, 0, 2 and the people as
// 3 and 1, the pair the apart rule names.
TEST(ConflictsDetail, GivesTheRulesPeopleAndNumbersOfEachConflict) {
    const RuleSet rules = {T({1, 2}), T({2, 3}), A({3, 1})};
    const std::vector<RuleConflict> found = FindConflicts(rules, {3, 5, {}, std::nullopt});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0],
              (RuleConflict{ConflictKind::TogetherAndApart, {1, 0, 2}, {3, 1}, {}, 0, 0}));

    // Candidates 2, 3 and 5, with P1 and P4 placed in team 0 of size 3: P2 and P3 must join P1 and
    // need 2 places where 1 is left, and those two numbers close the expected conflict.
    const std::vector<RuleConflict> room =
        FindConflicts({T({1, 2, 3})}, {3, 3, {{1, 0}, {4, 0}}, std::vector<int>{2, 3, 5}});
    ASSERT_EQ(room.size(), 1u);
    EXPECT_EQ(room[0],
              (RuleConflict{ConflictKind::NoRoomForTogether, {0}, {2, 3}, {{1, 0}}, 2, 1}));

    const std::vector<ProfileRecord> pool = Pool();
    // ConflictsMessage puts a fixed lead line before the conflict sentences, joined by a line
    // break.
    EXPECT_EQ(ConflictsMessage(room, {T({1, 2, 3})}, PersonNames(pool)),
              "The rules cannot all be met, so no teams were recommended:\n"
              "P2 and P3 must join P1 in team 1 (Keep together: P1; P2; P3), and team 1 has room "
              "for 1 more, not 2.");
}

} // namespace
} // namespace qc
