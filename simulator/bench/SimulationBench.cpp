#include "simulator/Simulation.h"

#include "pool/AttributeSet.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace qc {
namespace {

// `people` people with varied levels, the first `placed` of them in a grid of `teams`
// teams of `size`, and the first `inPool` in the baseline pool; the shipped attribute set
// (fifteen defined) and three positions with their averages.
SimulationInput Prepare(int people, int placed, int inPool, int teams, int size) {
    std::mt19937 random(11);
    const auto level = [&](int lo, int hi) {
        return static_cast<std::int16_t>(std::uniform_int_distribution<int>(lo, hi)(random));
    };
    const char* positions[] = {"Clerk", "Manager", "Engineer"};
    SimulationInput input;
    input.Attributes = DefaultAttributeSet();
    input.PositionList.resize(3);
    input.Averages.assign(3, {});
    for (int j = 0; j < 3; ++j) {
        input.PositionList[j].Store(positions[j]);
        for (int a = 0; a < AttributeCount; ++a)
            input.Averages[j][a] = level(-3, 3);
    }
    input.Teams.TeamCount = static_cast<std::int16_t>(teams);
    input.Teams.TeamSize = static_cast<std::int16_t>(size);
    (void)input.Teams.TeamGrid.Reset(teams, size);
    for (int k = 0; k < people; ++k) {
        ProfileRecord r;
        r.LastName.Store("Person" + std::to_string(k));
        r.FirstName.Store("F" + std::to_string(k % 97));
        r.Position.Store(positions[level(0, 2)]);
        for (int a = 0; a < AttributeCount; ++a) {
            r.OwnLevels[a] = level(0, 3);
            r.CompatLevels[a] = level(-3, 3);
        }
        SetProfileFlags(r);
        if (k < placed)
            input.Teams.TeamGrid.At(k / size, k % size) = r;
        if (k < inPool)
            input.BaselinePool.push_back(r);
    }
    return input;
}

// A whole run, as the Start button plays it, over both cores.
void WholeRun(benchmark::State& state) {
    const int teams = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const int people = teams * size;
    const SimulationInput input = Prepare(people, people, people, teams, size);
    std::uint64_t seed = 1;
    for (auto _ : state) {
        SimulationControl control;
        const SimulationResult result = RunSimulation(input, seed++, control);
        if (result.Ending != SimulationResult::Outcome::Completed)
            state.SkipWithError("the run did not complete");
        benchmark::DoNotOptimize(result.BaselineAverage);
    }
    // Every seated person of every placement, and every member of the member pass.
    const double events = static_cast<double>(IterationCount + 1) * people * EventsPerMember;
    state.counters["events/s"] =
        benchmark::Counter(events, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(WholeRun)
    ->ArgNames({"teams", "size"})
    ->Args({4, 5})
    ->Args({200, 5})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The member pass of 10,000 members and its log of 10 million lines; nobody in the
// baseline pool, so the placements score nothing.
void LogOfTenThousand(benchmark::State& state) {
    const SimulationInput input = Prepare(10000, 10000, 0, 2000, 5);
    std::size_t memory = 0;
    for (auto _ : state) {
        SimulationControl control;
        const SimulationResult result = RunSimulation(input, 3, control);
        memory = result.Log.MemoryUsed();
        benchmark::DoNotOptimize(result.Log.LineCount());
    }
    state.counters["MemoryUsed"] = benchmark::Counter(
        static_cast<double>(memory), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
    state.counters["events/s"] =
        benchmark::Counter(1e7, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(LogOfTenThousand)->UseRealTime()->Unit(benchmark::kMillisecond);

// Forming the lines a window shows: a page of 40 lines at a random place in the log.
void VisibleLines(benchmark::State& state) {
    const SimulationInput input = Prepare(10000, 10000, 0, 2000, 5);
    SimulationControl control;
    const SimulationResult result = RunSimulation(input, 3, control);
    std::mt19937_64 random(5);
    std::uniform_int_distribution<std::uint64_t> top(0, result.Log.LineCount() - 40);
    for (auto _ : state) {
        const std::uint64_t first = top(random);
        for (std::uint64_t i = first; i < first + 40; ++i) {
            std::string line = result.Log.Line(input, i);
            benchmark::DoNotOptimize(line);
        }
    }
    state.SetItemsProcessed(state.iterations() * 40);
}

BENCHMARK(VisibleLines)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
