// Export Pool on a pool of 10,000 people: the pool file read, the listing laid out and
// written in Windows-1252, and the old export replaced whole. The target is under one
// second, a pause a user waits through without wondering.
#include "session/Flows.h"
#include "session/Primary.h"
#include "shell/PoolCommands.h"
#include "support/Pools.h"
#include "support/ScratchFolder.h"

#include <benchmark/benchmark.h>

namespace qc {
namespace {

constexpr int PoolSize = 10'000;

void BM_ExportPool(benchmark::State& state) {
    const test::ScratchFolder folder("pool-commands-bench");
    Primary p;
    p.Pool.PoolPath = folder.Path("Large.qcp");
    test::WriteLargePool(p.Pool.PoolPath, PoolSize);
    if (!Refresh(p).ok()) {
        state.SkipWithError("refresh failed");
        return;
    }
    const std::string target = folder.Path("Pool.txt");
    for (auto _ : state) {
        if (!ExportPool(p, target).ok())
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_ExportPool)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
