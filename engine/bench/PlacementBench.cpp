// The placement alone, on people held in memory, at the sizes the recommendation is
// measured at: the pool's cap (100,000 people into 327 teams of 100), 20,000 people into
// 2 and into 200 teams, 31,968 into 999. Each kernel on one thread and the automatic
// choice (AVX2 where the processor has it, on two threads) beside them; the teams are the
// same whichever runs.
#include "engine/Recommend.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace qc {
namespace {

struct Pool {
    AttributeTable attributes{};
    std::vector<FixedText<12>> positions;
    PositionAverages averages;
    std::vector<ProfileRecord> people;
};

// Random levels and positions, every attribute weighed as a new pool weighs it.
Pool RandomPool(int count) {
    Pool pool;
    for (AttributeRecord& a : pool.attributes) {
        a.GeneralImportance = 2;
        a.RelevanceBySelf = 3;
        a.InterpersonalRelevance = 3;
        a.Occurrence = 2;
    }
    const char* names[] = {"", "Clerk", "Manager", "Engineer", "Analyst", "Designer"};
    pool.positions.resize(6);
    for (int j = 1; j < 6; ++j)
        pool.positions[j].Store(names[j]);
    std::mt19937 random(7);
    const auto level = [&](int lo, int hi) {
        return static_cast<std::int16_t>(std::uniform_int_distribution<int>(lo, hi)(random));
    };
    pool.averages.assign(pool.positions.size(), {});
    for (auto& row : pool.averages)
        for (std::int16_t& v : row)
            v = level(-1, 1);
    pool.people.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        ProfileRecord& r = pool.people[k];
        r.LastName.Store("Person" + std::to_string(k));
        r.Position.Store(names[level(0, 5)]);
        for (int a = 0; a < AttributeCount; ++a) {
            r.OwnLevels[a] = level(0, 3);
            r.CompatLevels[a] = level(-3, 3);
        }
        r.InUse = True16;
    }
    return pool;
}

void Placement(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int teamCount = static_cast<int>(state.range(1));
    const int teamSize = static_cast<int>(state.range(2));
    const PlacementTuning tuning{static_cast<ScanKernel>(state.range(3)),
                                 static_cast<int>(state.range(4))};
    const char* names[] = {"automatic", "portable", "sse2", "avx2"};
    state.SetLabel(names[state.range(3)]);
    if (!KernelAvailable(tuning.Kernel)) {
        state.SkipWithError("this processor lacks the kernel");
        return;
    }
    const Pool pool = RandomPool(people);
    const Scoring scoring{pool.attributes, pool.positions, pool.averages};
    TeamState empty;
    empty.TeamCount = static_cast<std::int16_t>(teamCount);
    empty.TeamSize = static_cast<std::int16_t>(teamSize);
    if (!empty.TeamGrid.Reset(teamCount, teamSize).ok()) {
        state.SkipWithError("no such grid");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        TeamState teams = empty;
        state.ResumeTiming();
        benchmark::DoNotOptimize(PlaceCandidates(teams, pool.people, scoring, {}, tuning));
    }
}

constexpr int Automatic = static_cast<int>(ScanKernel::Automatic);
constexpr int Portable = static_cast<int>(ScanKernel::Portable);
constexpr int Sse2 = static_cast<int>(ScanKernel::Sse2);
constexpr int Avx2 = static_cast<int>(ScanKernel::Avx2);

void Shapes(benchmark::internal::Benchmark* b) {
    const long shapes[][3] = {
        {100'000, 327, 100}, {20'000, 2, 10'000}, {20'000, 200, 100}, {31'968, 999, 32}};
    for (const auto& s : shapes) {
        b->Args({s[0], s[1], s[2], Automatic, 0});
        for (const int kernel : {Avx2, Sse2, Portable})
            b->Args({s[0], s[1], s[2], kernel, 1});
    }
}

BENCHMARK(Placement)
    ->ArgNames({"people", "teams", "size", "kernel", "threads"})
    ->Apply(Shapes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
