#include "board/TeamBoard.h"
#include "rules/BrokenRules.h"
#include "rules/RuleText.h"
#include "rules/TeamMembers.h"

#include "support/RandomTeams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

// Four teams of three, records 1 to 12 placed in order (record k + 1 in team k / 3, place
// k % 3), records 13 to 15 in play but not placed, in the Available list.
test::TeamsShape FourTeams() {
    return {"four teams of three", 12, 4, 3, 0, {}, 5};
}

const std::vector<int> Listed{13, 14, 15};

Rule Together(std::vector<int> people) {
    return {RuleKind::Together, std::move(people)};
}
Rule Apart(std::vector<int> people) {
    return {RuleKind::Apart, std::move(people)};
}

// The rules the board's teams break, worked out afresh from the grid it would hand back:
// the names of RandomTeams are their own, so the grid's people are found by them.
BrokenRules BrokenFromScratch(const TeamBoard& board, const RuleSet& rules,
                              const std::vector<ProfileRecord>& table) {
    return FindBrokenRules(rules, MembersOf(board.Grid(), board.Teams(), board.Slots(), table));
}

void ExpectBrokenAsFromScratch(const TeamBoard& board, const RuleSet& rules,
                               const std::vector<ProfileRecord>& table) {
    const BrokenRules expected = BrokenFromScratch(board, rules, table);
    const PersonNames names(table);
    EXPECT_EQ(board.BrokenCount(), expected.Count());
    for (int t = 0; t < board.Teams(); ++t) {
        EXPECT_EQ(board.BrokenIn(t), expected.PerTeam[t]) << "team " << t + 1;
        EXPECT_EQ(board.BreaksText(t), BreaksText(expected.PerTeam[t], rules, names));
    }
}

TEST(BoardRules, EachPersonIsTheirRecordInThePool) {
    const SimulationInput session = test::RandomTeams(FourTeams());
    const std::vector<ProfileRecord>& table = session.BaselinePool;
    const TeamBoard board(session, {}, {{Apart({1, 2})}, table, Listed});
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(board.RecordOf(board.At(k / 3, k % 3)), k + 1);
    ASSERT_EQ(board.NotPlaced().size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(board.RecordOf(board.NotPlaced()[k]), 13 + k);
    // Without rules, or without the pool, nobody is known, and no rule binds.
    const TeamBoard blind(session, {}, {{}, table, Listed});
    EXPECT_EQ(blind.RecordOf(blind.At(0, 0)), 0);
    EXPECT_FALSE(blind.HasRules());
    EXPECT_EQ(blind.BrokenCount(), 0);
    EXPECT_EQ(blind.BreaksText(0), "");
    EXPECT_EQ(blind.KeepBrokenQuestion(), "");
}

// Twins cannot be told apart in the teams, but the one in the Available list is not in a
// team: the placed twin is the other record, though the listed one comes first.
TEST(BoardRules, ATwinInTheListIsNotTheOnePlaced) {
    SimulationInput session = test::RandomTeams(FourTeams());
    session.BaselinePool[12] = session.BaselinePool[0]; // record 13, a twin of record 1
    const std::vector<ProfileRecord>& table = session.BaselinePool;
    const RuleSet rules{Apart({13, 2})}; // the placed twin and their teammate
    // The list holds record 1: the twin placed in team 1 is record 13.
    const TeamBoard board(session, {}, {rules, table, std::vector<int>{1, 14, 15}});
    EXPECT_EQ(board.RecordOf(board.At(0, 0)), 13);
    EXPECT_EQ(board.RecordOf(board.NotPlaced()[0]), 1);
    EXPECT_EQ(board.BrokenCount(), 1);
    EXPECT_EQ(board.BrokenIn(0), (std::vector<BrokenRule>{{0, {13, 2}}}));
}

// A table of moves over planted rules: after each, the broken rules are those the teams
// break worked out afresh, the headers say so, and what the move broke anew is told.
TEST(BoardRules, TheBrokenRulesFollowEveryMoveUndoAndRedo) {
    const SimulationInput session = test::RandomTeams(FourTeams());
    const std::vector<ProfileRecord>& table = session.BaselinePool;
    const PersonNames names(table);
    const RuleSet rules{
        Apart({1, 2}),       // 0: both in team 1: broken from the start
        Together({4, 7}),    // 1: teams 2 and 3: broken from the start
        Apart({10, 13}),     // 2: 13 is not placed: kept
        Together({11, 14}),  // 3: 14 is not placed: kept
        Apart({3, 6, 9}),    // 4: teams 1, 2, 3: kept
        Together({99, 100}), // 5: nobody the pool holds: kept
    };
    TeamBoard board(session, {}, {rules, table, Listed});
    ASSERT_TRUE(board.HasRules());
    ExpectBrokenAsFromScratch(board, rules, table);
    EXPECT_EQ(board.BrokenCount(), 2);
    EXPECT_EQ(board.BreaksText(0),
              "Breaks: keep apart " + names.NameOf(1) + " and " + names.NameOf(2));
    EXPECT_EQ(board.NewlyBrokenText(), ""); // nothing moved yet

    const int column = board.NotPlacedColumn();
    const auto clause = [&](int rule, std::vector<int> people) {
        return RuleClause(rules[rule].Kind, people, names);
    };
    struct Step {
        const char* name;
        BoardSpot from, to;
        int broken;
        std::string newly;
    };
    const Step steps[] = {
        {"record 2 for record 4: team 1 mends, together breaks in team 1 now",
         {0, 1},
         {1, 0},
         1,
         "Newly broken: " + clause(1, {4, 7}) + " (team 1)"},
        {"record 13 in for record 11: kept apart from 10 no longer",
         {column, 0},
         {3, 1},
         2,
         "Newly broken: " + clause(2, {10, 13}) + " (team 4)"},
        {"record 14 in for record 12: kept together with 11, who is out",
         {column, 1},
         {3, 2},
         2,
         ""},
        {"records 6 and 9 swap teams: still apart from 3", {1, 2}, {2, 2}, 2, ""},
        {"record 9 for record 4: beside 3, and 4 in another team than 7 again",
         {1, 2},
         {0, 1},
         3,
         "Newly broken: " + clause(4, {3, 9}) + " (team 1) / " + clause(1, {4, 7}) + " (team 2)"},
        {"record 7 out of the teams: together asks nothing of one placed",
         {2, 0},
         {column, 3},
         2,
         ""},
    };
    std::vector<std::string> newlies;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE(board.Move(step.from, step.to));
        ExpectBrokenAsFromScratch(board, rules, table);
        EXPECT_EQ(board.BrokenCount(), step.broken);
        EXPECT_EQ(board.NewlyBrokenText(), step.newly);
    }
    // Undone, each state breaks what it broke; a redo breaks anew what the move did.
    for (std::size_t k = std::size(steps); k-- > 0;) {
        board.Undo();
        ExpectBrokenAsFromScratch(board, rules, table);
        EXPECT_EQ(board.BrokenCount(), k == 0 ? 2 : steps[k - 1].broken);
    }
    EXPECT_EQ(board.NewlyBrokenText(), "Newly broken: " + clause(0, {1, 2}) + " (team 1) / " +
                                           clause(1, {4, 7}) + " (team 2)");
    board.Redo();
    EXPECT_EQ(board.NewlyBrokenText(), steps[0].newly);
}

// A rule to keep together broken anew in two teams at once is told once, with both.
TEST(BoardRules, ARuleBrokenInTwoTeamsIsToldOnceWithBoth) {
    const SimulationInput session = test::RandomTeams(FourTeams());
    const std::vector<ProfileRecord>& table = session.BaselinePool;
    const RuleSet rules{Together({1, 2})};
    TeamBoard board(session, {}, {rules, table, Listed});
    ASSERT_EQ(board.BrokenCount(), 0);
    ASSERT_TRUE(board.Move({0, 1}, {2, 0}));
    EXPECT_EQ(board.BrokenCount(), 1);
    EXPECT_EQ(board.NewlyBrokenText(),
              "Newly broken: " +
                  RuleClause(RuleKind::Together, std::vector<int>{1, 2}, PersonNames(table)) +
                  " (teams 1 and 3)");
}

// OK's question names the broken rules, ten at most.
TEST(BoardRules, TheQuestionBeforeOkNamesTheBrokenRules) {
    const SimulationInput session = test::RandomTeams(FourTeams());
    const std::vector<ProfileRecord>& table = session.BaselinePool;
    const PersonNames names(table);
    RuleSet one{Apart({1, 2}), Apart({1, 4})};
    EXPECT_EQ(TeamBoard(session, {}, {one, table, Listed}).KeepBrokenQuestion(),
              "The teams break 1 rule:\n" + RuleText(one[0], names) + "\nKeep them?");
    // Every pair within each team kept apart: three a team, twelve in all.
    RuleSet many;
    for (int t = 0; t < 4; ++t)
        for (const auto& [a, b] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}})
            many.push_back(Apart({3 * t + a, 3 * t + b}));
    const TeamBoard board(session, {}, {many, table, Listed});
    ASSERT_EQ(board.BrokenCount(), 12);
    std::string expected = "The teams break 12 rules:";
    for (int r = 0; r < 10; ++r)
        expected += "\n" + RuleText(many[r], names);
    expected += "\nand 2 more\nKeep them?";
    EXPECT_EQ(board.KeepBrokenQuestion(), expected);
}

} // namespace
} // namespace qc
