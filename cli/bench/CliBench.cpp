// The whole export-pool command on a pool of 10,000 people, run in-process as main runs
// it: arguments checked, the pool opened and read, the listing written to a file that it
// replaces. The target is under one second.
#include "cli/Command.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <sstream>

namespace qc {
namespace {

constexpr int PoolSize = 10'000;

void BM_ExportPoolCommand(benchmark::State& state) {
    const test::ScratchFolder folder("cli-bench");
    const std::string pool = folder.Path("Large.qcp");
    test::WriteLargePool(pool, PoolSize);
    const std::vector<std::string> arguments = {"export-pool", pool, "--output",
                                                folder.Path("Pool.txt")};
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (cli::Run(arguments, out, err) != cli::ExitOk)
            state.SkipWithError(err.str().c_str());
    }
}
BENCHMARK(BM_ExportPoolCommand)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
