// How good the teams Improve Teams leaves are on the large pools the recommendation
// benchmark forms (some people placed by hand, a structure), where nothing can be
// enumerated: a simulated annealing started from the improved teams, run for
// QC_REFERENCE_SECONDS (20 unless set), gives the best sum it finds, and the share of the
// rise to it, (improved - greedy) / (reference - greedy), is the figure to watch. And, as
// before, the simulator's sampled gain on the greedy and on the improved teams over a few
// seeds, which shows whether the improvement stands out from a run's noise.

#include "improve/Improve.h"
#include "session/bench/AnnealingReference.h"
#include "session/bench/BenchTable.h"
#include "session/bench/ImproveBenchKit.h"
#include "session/bench/ImproveObjective.h"
#include "simulator/Scores.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qc::bench {
namespace {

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

Table annealTable("Against simulated annealing from the improved teams (10 placed by hand, a "
                  "structure)",
                  Line("%6s %5s %4s %12s %12s %12s %6s %-11s %6s %8s %5s %11s", "people", "teams",
                       "size", "greedy", "improved", "reference", "share", "end", "moved", "ms",
                       "ref s", "ref steps"),
                  SumsNote);
Table sampledTable("Expected and sampled gain, greedy -> improved",
                   Line("%6s %5s %4s %11s %11s %5s %11s %6s %11s %6s", "people", "teams", "size",
                        "expected", "expected", "seeds", "sampled", "sd", "sampled", "sd"),
                   SumsNote);

void ImproveAgainstAnnealing(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int teams = static_cast<int>(state.range(1));
    const int size = static_cast<int>(state.range(2));
    const PoolShape shape{people - ByHand, teams, size, ByHand};
    const auto run = RecommendAndImprove(state, shape);
    if (!run)
        return;
    const auto& [greedy, improved, outcome, took] = *run;
    const double greedySum = CheckedSum(greedy);
    const double improvedSum = CheckedSum(improved);
    if (std::isnan(greedySum) || std::isnan(improvedSum) || !SamePeople(greedy, improved)) {
        state.SkipWithError("the reference does not agree with the simulator's expectation");
        return;
    }
    const Model model = ModelOf(greedy);
    const std::vector<int> start = TeamsIn(improved, greedy, model);
    const double seconds = ReferenceSeconds();
    ReferenceAnnealing annealing(model, shape.structure, TeamsOf(model), start);
    const AnnealResult reference = annealing.Run(seconds, 1);
    const double bestSum = std::max(model.unit * reference.best, improvedSum);
    const double share = ShareOf(greedySum, improvedSum, bestSum);
    if (!reference.kept) {
        state.SkipWithError("the annealing broke the structure rule");
        return;
    }
    state.counters["gain_before_%"] = outcome.GainBefore.value_or(NAN);
    state.counters["gain_after_%"] = outcome.GainAfter.value_or(NAN);
    state.counters["moved"] = outcome.Moved;
    state.counters["brought_in"] = outcome.BroughtIn;
    state.counters["finished"] = outcome.Finished();
    state.counters["share"] = share;
    annealTable.Add(Line("%6d %5d %4d %12.1f %12.1f %12.1f %6.3f %-11s %6d %8.0f %5.0f %11lld",
                         people, teams, size, greedySum, improvedSum, bestSum, share,
                         EndText(outcome.End), outcome.Moved, 1000 * Seconds(took), seconds,
                         reference.steps));

    const int seeds = people >= 1000 ? 3 : 10;
    const Spread before = SampledGains(greedy, seeds);
    const Spread after = SampledGains(improved, seeds);
    sampledTable.Add(Line("%6d %5d %4d %+10.2f%% %+10.2f%% %5d %+10.2f%% %6.2f %+10.2f%% %6.2f",
                          people, teams, size, outcome.GainBefore.value_or(NAN),
                          outcome.GainAfter.value_or(NAN), seeds, before.mean, before.sd,
                          after.mean, after.sd));
}

// Three runs each, of which the last is measured against the reference.
BENCHMARK(ImproveAgainstAnnealing)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->ArgNames({"people", "teams", "size"})
    ->Args({1000, 200, 5})
    ->Args({100, 20, 5})
    ->Args({40, 8, 5});

} // namespace
} // namespace qc::bench
