// How long the whole call of Improve Teams takes with a 500 ms budget, preparation
// included, on a pool of 20,000 people in two teams.

#include "improve/Improve.h"
#include "session/bench/BenchTable.h"
#include "session/bench/ImproveBenchKit.h"
#include "simulator/Expected.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace qc::bench {
namespace {

Table budgetTable("The whole call within a budget (gain ms: one ExpectedGain of the pool)",
                  Line("%6s %5s %9s %10s %-11s %6s %11s %11s %8s", "people", "teams", "budget ms",
                       "longest ms", "end", "moved", "gain before", "gain after", "gain ms"));

// Two teams of 10,000: the largest pool in the grid's limit, where the preparation and the
// exact sums cost most. The budget must bound the whole call, not only the search.
void ImproveWithinBudget(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int teams = static_cast<int>(state.range(1));
    const auto budget = std::chrono::milliseconds(state.range(2));
    const std::optional<SimulationInput> recommended =
        Recommended(state, {people, teams, people / teams, 0, {}});
    if (!recommended)
        return;
    const SimulationInput& greedy = *recommended;
    SimulationInput improved;
    Improvement outcome;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        improved = greedy;
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        ImproveLimits limits;
        limits.Budget = budget;
        outcome = ImproveTeams(improved, {}, limits);
        longest = std::max(longest, Seconds(Clock::now() - start));
        benchmark::DoNotOptimize(improved.Teams.TeamGrid.At(0, 0));
    }
    // What stating the gain once costs on this pool, outside any budget: the floor of a
    // call that states it before and after.
    const Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(ExpectedGain(greedy));
    const double gainTook = Seconds(Clock::now() - start);
    state.counters["longest_ms"] = 1000 * longest;
    state.counters["expected_gain_ms"] = 1000 * gainTook;
    state.counters["moved"] = outcome.Moved;
    budgetTable.Add(Line("%6d %5d %9lld %10.0f %-11s %6d %+10.3f%% %+10.3f%% %8.0f", people, teams,
                         static_cast<long long>(budget.count()), 1000 * longest,
                         EndText(outcome.End), outcome.Moved, outcome.GainBefore.value_or(NAN),
                         outcome.GainAfter.value_or(NAN), 1000 * gainTook));
}

BENCHMARK(ImproveWithinBudget)
    ->ArgNames({"people", "teams", "budget_ms"})
    ->Args({20000, 2, 500})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
} // namespace qc::bench
