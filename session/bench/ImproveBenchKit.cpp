/*
 * Builds the teams of a benchmark pool and times Improve Teams on them. Recommended writes a pool
 * of the given shape into a scratch folder, runs Recommend on it and returns its simulation input.
 * If Recommend fails, it reports the error to the benchmark and returns nothing.
 * RecommendAndImprove takes those greedy teams and runs the improvement on a fresh copy in every
 * iteration.
 */
#include "session/bench/ImproveBenchKit.h"

#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Teams.h"
#include "support/TempFolder.h"

namespace qc::bench {

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

const char* EndText(ImproveEnd end) {
    switch (end) {
    case ImproveEnd::Proven:
        return "proven";
    case ImproveEnd::Searched:
        return "searched";
    case ImproveEnd::OutOfTime:
        return "out of time";
    case ImproveEnd::Stopped:
        return "stopped";
    }
    // Reached only for a value outside the four named ends.
    return "?";
}

std::optional<SimulationInput> Recommended(benchmark::State& state, const PoolShape& shape) {
    const test::ScratchFolder folder("improve-bench");
    Primary p;
    test::PrepareRecommendation(p, folder.Path("pool.qcp"), shape.included, shape.teams, shape.size,
                                shape.byHand, shape.structure, shape.seed);
    if (const Status recommended = Recommend(p); !recommended) {
        state.SkipWithError(recommended.error().Message().c_str());
        return std::nullopt;
    }
    return SimulationInputOf(p);
}

std::optional<ImproveRun> RecommendAndImprove(benchmark::State& state, const PoolShape& shape) {
    std::optional<SimulationInput> greedy = Recommended(state, shape);
    if (!greedy)
        return std::nullopt;
    ImproveRun run;
    run.greedy = std::move(*greedy);
    for (auto _ : state) {
        // Each iteration restarts from the greedy teams, so no call improves teams that were
        // already improved.
        run.improved = run.greedy;
        const Clock::time_point start = Clock::now();
        run.outcome = ImproveTeams(run.improved, shape.structure, {});
        // `outcome` and `took` keep only the last iteration's values.
        run.took = Clock::now() - start;
        // Reading one grid cell keeps the improved teams from being optimized away.
        benchmark::DoNotOptimize(run.improved.Teams.TeamGrid.At(0, 0));
    }
    return run;
}

} // namespace qc::bench
