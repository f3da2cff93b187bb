#include "engine/Recommend.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "support/Teams.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace qc {
namespace {

namespace fs = std::filesystem;

void Recommendation(benchmark::State& state) {
    const fs::path pool =
        fs::temp_directory_path() /
        ("qc-bench-" + std::to_string(::getpid()) + "-" + std::to_string(state.range(0)) + ".qcp");
    Primary p;
    test::PrepareRecommendation(p, pool, static_cast<int>(state.range(0)),
                                static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    // Each run starts from the same teams and list; the pool's tables stay as loaded.
    const TeamState teams = p.Teams;
    const SetupState setup = p.Setup;
    for (auto _ : state) {
        state.PauseTiming();
        p.Teams = teams;
        p.Setup = setup;
        state.ResumeTiming();
        if (!Recommend(p).ok())
            state.SkipWithError("the recommendation was refused");
        benchmark::DoNotOptimize(p.Teams.TeamGrid.At(0, 0));
    }
    fs::remove(pool);
}

BENCHMARK(Recommendation)
    ->ArgNames({"people", "teams", "size"})
    ->Args({1000, 200, 5})
    ->Args({5000, 500, 10})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
