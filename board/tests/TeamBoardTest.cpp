#include "board/TeamBoard.h"
#include "output/TeamListing.h"
#include "rules/BrokenRules.h"
#include "simulator/Expected.h"

#include "support/RandomTeams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qc {
namespace {

// Four teams of three, a structure of a manager and a clerk, every third person placed by
// hand and three people in play waiting.
test::TeamsShape BoardShape() {
    return {"four teams of three", 12, 4, 3, 3, {"Manager", "Clerk"}, 11};
}

// The board's figures against the exact expectation worked out from its grid afresh.
void ExpectFiguresFromScratch(const TeamBoard& board, const SimulationInput& session) {
    SimulationInput input = session;
    input.Teams.TeamGrid = board.Grid();
    const std::vector<std::vector<double>> points = ExpectedMemberPoints(input);
    // The gains the results box and the print-out state are the board's to the last bit.
    const ExpectedGains gains = ExpectedTeamGains(input);
    ASSERT_EQ(gains.Teams.size(), static_cast<std::size_t>(board.Teams()));
    EXPECT_EQ(gains.Overall, board.Gain());
    for (int t = 0; t < board.Teams(); ++t) {
        EXPECT_EQ(gains.Teams[t], board.TeamGain(t)) << "team " << t;
        double sum = 0;
        int members = 0;
        for (int s = 0; s < board.Slots(); ++s) {
            const int person = board.At(t, s);
            if (person < 0) {
                EXPECT_FALSE(input.Teams.TeamGrid.At(t, s).Occupied());
                continue;
            }
            ASSERT_TRUE(board.Points(person));
            EXPECT_NEAR(*board.Points(person), points[t][s], 1e-9 * std::abs(points[t][s]));
            sum += points[t][s];
            ++members;
        }
        const std::optional<double> baseline = ExpectedBaseline(input);
        if (members == 0) {
            EXPECT_FALSE(board.TeamGain(t));
            continue;
        }
        ASSERT_TRUE(board.TeamGain(t));
        EXPECT_NEAR(*board.TeamGain(t), 100 * (sum / members - *baseline) / std::abs(*baseline),
                    1e-9);
    }
    ASSERT_TRUE(board.Gain() && ExpectedGain(input));
    EXPECT_NEAR(*board.Gain(), *ExpectedGain(input), 1e-9);
    for (const int person : board.NotPlaced())
        EXPECT_FALSE(board.Points(person));
}

// Who stands where, as labels: every team's places, then the column.
std::vector<std::string> Layout(const TeamBoard& board) {
    std::vector<std::string> layout;
    for (int t = 0; t < board.Teams(); ++t)
        for (int s = 0; s < board.Slots(); ++s)
            layout.push_back(board.At(t, s) >= 0 ? std::to_string(board.At(t, s)) : "-");
    layout.push_back("|");
    for (const int person : board.NotPlaced())
        layout.push_back(std::to_string(person));
    return layout;
}

TEST(TeamBoard, OpensWithTheSessionsTeamsAndThePeopleLeftOut) {
    const SimulationInput session = test::RandomTeams(BoardShape());
    const TeamBoard board(session, BoardShape().structure);
    ASSERT_EQ(board.Teams(), 4);
    ASSERT_EQ(board.Slots(), 3);
    EXPECT_EQ(board.People(), 15);
    EXPECT_EQ(board.NotPlaced().size(), 3u);
    for (int t = 0; t < 4; ++t)
        for (int s = 0; s < 3; ++s) {
            const int person = board.At(t, s);
            ASSERT_GE(person, 0);
            EXPECT_EQ(board.Record(person), session.Teams.TeamGrid.At(t, s));
            EXPECT_EQ(board.ByHand(person), !session.Teams.TeamGrid.Recommended(t, s));
            EXPECT_EQ(board.SpotOf(person), (BoardSpot{t, s}));
        }
    EXPECT_EQ(board.Label(board.At(0, 0)), ListedLabel(session.Teams.TeamGrid.At(0, 0)));
    EXPECT_FALSE(board.Changed());
    EXPECT_FALSE(board.CanUndo());
    ExpectFiguresFromScratch(board, session);
}

TEST(TeamBoard, EveryMoveKeepsTheFiguresExactAndUndoRedoRetraceThem) {
    const SimulationInput session = test::RandomTeams(BoardShape());
    TeamBoard board(session, BoardShape().structure);
    const int column = board.NotPlacedColumn();
    struct Case {
        const char* name;
        BoardSpot from, to;
        bool moves;
    };
    const Case cases[] = {
        {"swap two cards of two teams", {0, 1}, {1, 2}, true},
        {"swap within a team", {2, 0}, {2, 1}, true},
        {"a card to the column's end leaves an empty place", {3, 0}, {column, 3}, true},
        {"a card of the column onto the empty place", {column, 0}, {3, 0}, true},
        {"a card dropped on a card of the column joins its end", {1, 0}, {column, 1}, true},
        {"a card of the column onto a card", {column, 0}, {0, 2}, true},
        {"someone placed by hand moved", {0, 0}, {2, 2}, true},
        {"a team's card onto the column's end again", {2, 1}, {column, 3}, true},
        {"onto itself", {1, 1}, {1, 1}, false},
        {"within the column", {column, 0}, {column, 1}, false},
        {"from an empty place", {2, 1}, {0, 0}, false},
        {"off the board", {0, 0}, {7, 0}, false},
        {"past the column's end", {0, 0}, {column, 9}, false},
    };
    std::vector<std::vector<std::string>> layouts{Layout(board)};
    std::vector<std::optional<double>> gains{board.Gain()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = Layout(board);
        const int moving = c.from.Team == column  ? board.NotPlaced()[c.from.Slot]
                           : c.from.Team < column ? board.At(c.from.Team, c.from.Slot)
                                                  : -1;
        ASSERT_EQ(board.Move(c.from, c.to), c.moves);
        if (!c.moves) {
            EXPECT_EQ(Layout(board), before);
            continue;
        }
        if (c.to.Team < column)
            EXPECT_EQ(board.At(c.to.Team, c.to.Slot), moving);
        else
            EXPECT_EQ(board.NotPlaced().back(), moving);
        // Whoever the user moved stands where the user put them, as if placed by hand.
        EXPECT_TRUE(board.ByHand(moving));
        EXPECT_EQ(board.People(), 15);
        ExpectFiguresFromScratch(board, session);
        layouts.push_back(Layout(board));
        gains.push_back(board.Gain());
    }
    EXPECT_TRUE(board.Changed());
    // Back to the opening and forward again, through the same states and figures.
    for (std::size_t k = layouts.size() - 1; k-- > 0;) {
        ASSERT_TRUE(board.CanUndo());
        board.Undo();
        EXPECT_EQ(Layout(board), layouts[k]);
        EXPECT_EQ(board.Gain(), gains[k]);
    }
    EXPECT_FALSE(board.CanUndo());
    EXPECT_FALSE(board.Changed());
    ExpectFiguresFromScratch(board, session);
    for (std::size_t k = 1; k < layouts.size(); ++k) {
        ASSERT_TRUE(board.CanRedo());
        board.Redo();
        EXPECT_EQ(Layout(board), layouts[k]);
    }
    EXPECT_FALSE(board.CanRedo());
    ExpectFiguresFromScratch(board, session);
    // A move after an undo drops what could have been redone.
    board.Undo();
    ASSERT_TRUE(board.Move({0, 0}, {1, 0}));
    EXPECT_FALSE(board.CanRedo());
}

TEST(TeamBoard, TellsWhatOfTheStructureEachTeamHoldsAndLacks) {
    const SimulationInput session = test::RandomTeams(BoardShape());
    TeamBoard board(session, {"Manager", "Clerk", "Clerk"});
    ASSERT_TRUE(board.HasStructure());
    for (int t = 0; t < board.Teams(); ++t) {
        int managers = 0;
        int clerks = 0;
        for (int s = 0; s < board.Slots(); ++s) {
            const std::string position = board.Record(board.At(t, s)).Position.Text();
            managers += position == "Manager";
            clerks += position == "Clerk";
        }
        std::vector<std::string> held(std::min(managers, 1), "Manager");
        held.insert(held.end(), std::min(clerks, 2), "Clerk");
        std::vector<std::string> lacking(std::max(1 - managers, 0), "Manager");
        lacking.insert(lacking.end(), std::max(2 - clerks, 0), "Clerk");
        EXPECT_EQ(board.Held(t), held);
        EXPECT_EQ(board.Lacking(t), lacking);
        EXPECT_EQ(board.Held(t).size() + board.Lacking(t).size(), 3u);
    }
    // A team emptied lacks the whole structure.
    for (int s = 0; s < board.Slots(); ++s)
        ASSERT_TRUE(board.Move({0, s}, {board.NotPlacedColumn(), 3 + s}));
    EXPECT_TRUE(board.Held(0).empty());
    EXPECT_EQ(board.Lacking(0), (std::vector<std::string>{"Manager", "Clerk", "Clerk"}));
    EXPECT_FALSE(board.TeamGain(0));
    EXPECT_FALSE(TeamBoard(session, {}).HasStructure());
}

// The grid taken back into the session marks as placed by hand both those placed so
// before and everyone the user moved, so that a later Improve Teams keeps them too.
TEST(TeamBoard, TheGridCarriesTheMarksAndEmptyPlaces) {
    const SimulationInput session = test::RandomTeams(BoardShape());
    TeamBoard board(session, {});
    const int byHand = board.At(0, 0);
    ASSERT_TRUE(board.ByHand(byHand));
    ASSERT_TRUE(session.Teams.TeamGrid.Recommended(1, 1));
    ASSERT_TRUE(session.Teams.TeamGrid.Recommended(1, 2));
    const int column = board.NotPlacedColumn();
    ASSERT_TRUE(board.Move({0, 0}, {1, 1}));      // a swap
    ASSERT_TRUE(board.Move({2, 2}, {column, 3})); // left empty
    const int broughtIn = board.NotPlaced().front();
    ASSERT_TRUE(board.Move({column, 0}, {2, 2}));
    const TeamGrid grid = board.Grid();
    EXPECT_EQ(grid.At(1, 1), board.Record(byHand));
    EXPECT_FALSE(grid.Recommended(1, 1));
    EXPECT_EQ(grid.At(0, 0), session.Teams.TeamGrid.At(1, 1));
    EXPECT_FALSE(grid.Recommended(0, 0));
    EXPECT_EQ(grid.At(2, 2), board.Record(broughtIn));
    EXPECT_FALSE(grid.Recommended(2, 2));
    EXPECT_TRUE(grid.Recommended(1, 2)); // nobody moved it

    // Released, a person is the recommendation's again, as one step of its own.
    ASSERT_TRUE(board.Release(broughtIn));
    EXPECT_FALSE(board.ByHand(broughtIn));
    EXPECT_TRUE(board.Grid().Recommended(2, 2));
    EXPECT_FALSE(board.Release(broughtIn));
    board.Undo();
    EXPECT_TRUE(board.ByHand(broughtIn));
    EXPECT_FALSE(board.Grid().Recommended(2, 2));
}

// Improve Teams in the main window works on the grid the board's OK left: everyone the
// user moved stays where they were put, those brought in from the column included.
TEST(TeamBoard, ALaterImproveTeamsKeepsTheUsersMoves) {
    const test::TeamsShape shape{"six teams of four", 24, 6, 4, 0, {}, 12};
    SimulationInput session = test::RandomTeams(shape);
    TeamBoard board(session, {});
    const int column = board.NotPlacedColumn();
    ASSERT_TRUE(board.Move({0, 0}, {3, 3}));
    ASSERT_TRUE(board.Move({5, 0}, {column, 3}));
    ASSERT_TRUE(board.Move({column, 0}, {1, 2}));
    const TeamGrid taken = board.Grid();

    SimulationInput later = session;
    later.Teams.TeamGrid = taken;
    ImproveLimits limits;
    limits.Budget = std::chrono::minutes(10);
    limits.Work = 100'000;
    ASSERT_GT(ImproveTeams(later, {}, limits).Moved, 0);
    for (const BoardSpot spot : {BoardSpot{3, 3}, BoardSpot{0, 0}, BoardSpot{1, 2}})
        EXPECT_EQ(later.Teams.TeamGrid.At(spot.Team, spot.Slot), taken.At(spot.Team, spot.Slot));
}

// Improve from Here under the pool's rules mends what the user's moves broke, around the
// people the user moved, who stay where they were put.
TEST(TeamBoard, ImproveFromHereMendsTheRulesTheMovesBroke) {
    const test::TeamsShape shape{"six teams of four", 24, 6, 4, 0, {}, 12};
    const SimulationInput session = test::RandomTeams(shape);
    // Person Pk of the session is record k + 1; P0-P3 form team 1, P4-P7 team 2.
    ImproveRules rules{{{RuleKind::Apart, {6, 2}}, {RuleKind::Together, {6, 7}}}, {}, {}};
    for (const ProfileRecord& person : session.BaselinePool)
        rules.InPlay.push_back(std::stoi(person.LastName.Text().substr(1)) + 1);
    const auto broken = [&](const TeamBoard& board) {
        SimulationInput teams = session;
        teams.Teams.TeamGrid = board.Grid();
        TeamMembers members(static_cast<std::size_t>(board.Teams()));
        for (int t = 0; t < board.Teams(); ++t)
            for (int s = 0; s < board.Slots(); ++s)
                if (const int person = board.At(t, s); person >= 0)
                    members[t].push_back(rules.InPlay[person]);
        return FindBrokenRules(rules.Rules, members).Count();
    };
    TeamBoard board(session, {});
    // P5 into team 1, with P1 kept apart from them and away from P6 kept together with them.
    ASSERT_TRUE(board.Move({1, 1}, {0, 0}));
    ASSERT_EQ(broken(board), 2);
    ImproveLimits limits;
    limits.Budget = std::chrono::minutes(10);
    limits.Work = 100'000;
    const Improvement improvement = board.Improve(limits, rules);
    EXPECT_EQ(improvement.BrokenBefore, 2);
    EXPECT_EQ(improvement.BrokenAfter, 0);
    EXPECT_EQ(broken(board), 0);
    EXPECT_EQ(board.At(0, 0), 5);
    EXPECT_EQ(board.At(1, 1), 0);
    EXPECT_NE(ImprovementMessage(improvement).find("now they break none"), std::string::npos);
}

// A card dropped on a column's heading or its free space: the column's end, or the team's
// first empty place; a full team takes nobody that way.
TEST(TeamBoard, ACardDroppedIntoAColumnTakesItsFirstFreePlace) {
    const SimulationInput session = test::RandomTeams(BoardShape());
    TeamBoard board(session, {});
    const int column = board.NotPlacedColumn();
    const int out = board.At(2, 1);
    ASSERT_TRUE(board.MoveInto({2, 1}, column));
    EXPECT_EQ(board.NotPlaced().back(), out);
    EXPECT_EQ(board.At(2, 1), -1);
    EXPECT_FALSE(board.MoveInto({column, 0}, column)); // already there
    EXPECT_FALSE(board.MoveInto({0, 0}, 1));           // a full team
    const int in = board.NotPlaced().front();
    ASSERT_TRUE(board.MoveInto({column, 0}, 2));
    EXPECT_EQ(board.At(2, 1), in);
    EXPECT_TRUE(board.ByHand(in));
    EXPECT_FALSE(board.MoveInto({0, 0}, 9)); // off the board
    ExpectFiguresFromScratch(board, session);
}

TEST(TeamBoard, ImproveIsOneStepThatKeepsTheUsersMovesInPlace) {
    const test::TeamsShape shape{"six teams of four", 24, 6, 4, 0, {}, 12};
    const SimulationInput session = test::RandomTeams(shape);
    TeamBoard board(session, {});
    ASSERT_TRUE(board.Move({0, 0}, {3, 3}));
    const int moved = board.At(3, 3);
    const int partner = board.At(0, 0);
    // Someone taken out stays out, though the three waiting may come in.
    const int out = board.At(5, 0);
    ASSERT_TRUE(board.Move({5, 0}, {board.NotPlacedColumn(), 3}));
    const std::vector<std::string> before = Layout(board);
    const std::optional<double> gain = board.Gain();

    ImproveLimits limits;
    limits.Budget = std::chrono::minutes(10);
    limits.Work = 100'000;
    const Improvement improvement = board.Improve(limits);
    ASSERT_GT(improvement.Moved, 0);
    EXPECT_EQ(board.At(3, 3), moved);
    EXPECT_EQ(board.At(0, 0), partner);
    EXPECT_EQ(board.SpotOf(out).Team, board.NotPlacedColumn());
    EXPECT_EQ(board.At(5, 0), -1);
    ASSERT_TRUE(board.Gain() && gain);
    EXPECT_GT(*board.Gain(), *gain);
    ASSERT_TRUE(improvement.GainAfter);
    EXPECT_NEAR(*board.Gain(), *improvement.GainAfter, 1e-9);
    ExpectFiguresFromScratch(board, session);
    EXPECT_EQ(board.People(), 27);
    EXPECT_EQ(board.NotPlaced().size(), 4u);

    board.Undo();
    EXPECT_EQ(Layout(board), before);
    board.Redo();
    ExpectFiguresFromScratch(board, session);
}

} // namespace
} // namespace qc
