#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/Selection.h"
#include "support/Pools.h"
#include "support/ScratchFolder.h"

#include <benchmark/benchmark.h>

namespace qc {
namespace {

constexpr int PoolSize = 10'000;

// One pool of 10,000 people for every benchmark of this run, in a folder of its own that
// goes when the run ends.
class LargePoolFile {
public:
    LargePoolFile() : path_(folder_.Path("Large.qcp")) { test::WriteLargePool(path_, PoolSize); }
    const std::string& Path() const { return path_; }

private:
    test::ScratchFolder folder_{"selection-bench"};
    std::string path_;
};

const std::string& LargePool() {
    static const LargePoolFile pool;
    return pool.Path();
}

Objective EveryoneByAmount(int teams) {
    Objective o;
    o.OnePerson = false;
    o.Multiple = true;
    o.Everyone = true;
    o.ByAmountTeams = true;
    o.AmountTeamsDesired = teams;
    return o;
}

// Opening the pool: the file loaded, the list filled and sorted, the results box written.
void BM_OpenPool(benchmark::State& state) {
    for (auto _ : state) {
        Primary p;
        p.Pool.PoolPath = LargePool();
        if (!Refresh(p).ok())
            state.SkipWithError("refresh failed");
        benchmark::DoNotOptimize(p.Setup.Controls.Results.data());
    }
}
BENCHMARK(BM_OpenPool)->Unit(benchmark::kMillisecond);

// Select All under the everyone objective by amount of teams: the shape grows with every
// check until three teams hold all 10,000.
void BM_SelectAllEveryoneByAmount(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Primary p;
        p.Pool.PoolPath = LargePool();
        p.Setup.Objective = EveryoneByAmount(3);
        p.Teams.TeamCount = 3;
        if (!Refresh(p).ok())
            state.SkipWithError("refresh failed");
        state.ResumeTiming();
        if (!SelectAll(p.Teams, p.Setup).ok())
            state.SkipWithError("select all refused");
        benchmark::DoNotOptimize(p.Setup.Controls.Results.data());
        state.PauseTiming();
        if (p.Teams.TeamSize != 3334)
            state.SkipWithError("unexpected shape");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAllEveryoneByAmount)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
