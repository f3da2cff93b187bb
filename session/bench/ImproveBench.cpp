// Improve Teams after the recommendation on three pools, within the default time budget:
// the time taken, and the expected gain before and after. Once per pool, the simulator's
// sampled gain on the greedy and on the improved teams, over a few seeds, shows whether
// the improvement stands out from the run's noise.

#include "improve/Improve.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "simulator/Expected.h"
#include "support/Teams.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace qc {
namespace {

namespace fs = std::filesystem;

constexpr int ByHand = 10; // two placed by hand in each of the first five teams

// The mean over members of their gains as the report states them.
double SampledGain(const SimulationInput& input, std::uint64_t seed) {
    SimulationControl control;
    const SimulationResult result = RunSimulation(input, seed, control);
    double sum = 0;
    int counted = 0;
    for (std::size_t t = 0; t < result.MemberPoints.size(); ++t)
        for (std::size_t s = 0; s < result.MemberPoints[t].size(); ++s) {
            if (!input.Teams.TeamGrid.At(static_cast<int>(t), static_cast<int>(s)).Occupied())
                continue;
            if (const auto gain = GainPercent(result.MemberPoints[t][s], *result.BaselineAverage)) {
                sum += *gain;
                ++counted;
            }
        }
    return sum / counted;
}

struct Spread {
    double mean = 0;
    double sd = 0;
};

Spread SampledGains(const SimulationInput& input, int seeds) {
    std::vector<double> gains;
    for (int seed = 1; seed <= seeds; ++seed)
        gains.push_back(SampledGain(input, static_cast<std::uint64_t>(seed)));
    Spread spread;
    for (double g : gains)
        spread.mean += g / seeds;
    for (double g : gains)
        spread.sd += (g - spread.mean) * (g - spread.mean) / std::max(seeds - 1, 1);
    spread.sd = std::sqrt(spread.sd);
    return spread;
}

void ImproveAfterRecommend(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int teams = static_cast<int>(state.range(1));
    const int size = static_cast<int>(state.range(2));
    const fs::path pool = fs::temp_directory_path() / ("qc-improve-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(people) + ".qcp");
    Primary p;
    test::PrepareRecommendation(p, pool, people - ByHand, teams, size, ByHand);
    if (const Status recommended = Recommend(p); !recommended) {
        state.SkipWithError(recommended.error().Message().c_str());
        return;
    }
    const SimulationInput greedy = SimulationInputOf(p);
    SimulationInput improved;
    Improvement outcome;
    for (auto _ : state) {
        improved = greedy;
        outcome = ImproveTeams(improved, p.Setup.Objective.Structure, {});
        benchmark::DoNotOptimize(improved.Teams.TeamGrid.At(0, 0));
    }
    state.counters["gain_before_%"] = outcome.GainBefore.value_or(NAN);
    state.counters["gain_after_%"] = outcome.GainAfter.value_or(NAN);
    state.counters["swaps"] = outcome.Swaps;
    state.counters["finished"] = outcome.Finished;

    const int seeds = people >= 1000 ? 3 : 10;
    const Spread before = SampledGains(greedy, seeds);
    const Spread after = SampledGains(improved, seeds);
    std::printf("%d people in %d teams of %d: expected gain %+.2f%% -> %+.2f%% (%d swaps, %s); "
                "sampled over %d seeds %+.2f%% (sd %.2f) -> %+.2f%% (sd %.2f)\n",
                people, teams, size, outcome.GainBefore.value_or(NAN),
                outcome.GainAfter.value_or(NAN), outcome.Swaps,
                outcome.Finished ? "local optimum" : "out of time", seeds, before.mean, before.sd,
                after.mean, after.sd);
    fs::remove(pool);
    fs::remove(fs::path(pool).replace_extension(".qca"));
}

BENCHMARK(ImproveAfterRecommend)
    ->ArgNames({"people", "teams", "size"})
    ->Args({1000, 200, 5})
    ->Args({100, 20, 5})
    ->Args({40, 8, 5})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
