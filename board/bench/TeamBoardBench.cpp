// The team board on 1,000 people in 200 teams of five: opening it (every team's expected
// points worked out) and one move with its numbers updated, each to be well inside what a
// user notices (300 ms to open, 5 ms a move); the same with 200 rules between the people,
// whose broken ones are found again after every move.

#include "board/TeamBoard.h"

#include "support/RandomTeams.h"

#include <benchmark/benchmark.h>

#include <random>

namespace qc {
namespace {

const test::TeamsShape Thousand{"1,000 in 200 teams of five", 1000, 200, 5, 10, {"Manager"}, 3};

void OpenTheBoard(benchmark::State& state) {
    const SimulationInput session = test::RandomTeams(Thousand);
    for (auto _ : state) {
        TeamBoard board(session, Thousand.structure);
        benchmark::DoNotOptimize(board.Gain());
    }
}
BENCHMARK(OpenTheBoard)->Unit(benchmark::kMillisecond);

// A swap between two teams, then its undo: two moves, every figure the window shows read
// after each.
void MoveACard(benchmark::State& state) {
    const SimulationInput session = test::RandomTeams(Thousand);
    TeamBoard board(session, Thousand.structure);
    int team = 0;
    for (auto _ : state) {
        const int other = (team + 97) % board.Teams();
        board.Move({team, 1}, {other, 2});
        benchmark::DoNotOptimize(board.Gain());
        benchmark::DoNotOptimize(board.TeamGain(team));
        benchmark::DoNotOptimize(board.TeamGain(other));
        benchmark::DoNotOptimize(board.Lacking(team));
        team = (team + 1) % board.Teams();
    }
    state.counters["history"] = board.CanUndo();
}
BENCHMARK(MoveACard)->Unit(benchmark::kMicrosecond);

// The three people in play but not placed, in the Available list.
const std::vector<int> Waiting{1001, 1002, 1003};

// 200 rules of two or three people each, half to keep together and half apart, over the
// pool of the session (its records are the people in play).
RuleSet TwoHundredRules(int people) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> person(1, people);
    RuleSet rules;
    for (int r = 0; r < 200; ++r) {
        Rule rule{r % 2 ? RuleKind::Apart : RuleKind::Together, {}};
        while (static_cast<int>(rule.People.size()) < 2 + r % 3 / 2)
            if (const int p = person(random); !Names(rule, p))
                rule.People.push_back(p);
        rules.push_back(std::move(rule));
    }
    return rules;
}

void OpenTheBoardUnderRules(benchmark::State& state) {
    const SimulationInput session = test::RandomTeams(Thousand);
    const BoardRules rules{TwoHundredRules(static_cast<int>(session.BaselinePool.size())),
                           session.BaselinePool, Waiting};
    for (auto _ : state) {
        TeamBoard board(session, Thousand.structure, rules);
        benchmark::DoNotOptimize(board.BrokenCount());
    }
}
BENCHMARK(OpenTheBoardUnderRules)->Unit(benchmark::kMillisecond);

// MoveACard with the rules: their count, a team's header and what the move broke read
// after each, as the window shows them.
void MoveACardUnderRules(benchmark::State& state) {
    const SimulationInput session = test::RandomTeams(Thousand);
    const BoardRules rules{TwoHundredRules(static_cast<int>(session.BaselinePool.size())),
                           session.BaselinePool, Waiting};
    TeamBoard board(session, Thousand.structure, rules);
    int team = 0;
    for (auto _ : state) {
        const int other = (team + 97) % board.Teams();
        board.Move({team, 1}, {other, 2});
        benchmark::DoNotOptimize(board.Gain());
        benchmark::DoNotOptimize(board.BrokenCount());
        benchmark::DoNotOptimize(board.BreaksText(team));
        benchmark::DoNotOptimize(board.NewlyBrokenText());
        team = (team + 1) % board.Teams();
    }
    state.counters["broken"] = board.BrokenCount();
}
BENCHMARK(MoveACardUnderRules)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
