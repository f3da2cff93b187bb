// The team board on 1,000 people in 200 teams of five: opening it (every team's expected
// points worked out) and one move with its numbers updated, each to be well inside what a
// user notices (300 ms to open, 5 ms a move).

#include "board/TeamBoard.h"

#include "support/RandomTeams.h"

#include <benchmark/benchmark.h>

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

} // namespace
} // namespace qc

BENCHMARK_MAIN();
