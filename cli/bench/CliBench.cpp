// The whole export-pool command on a pool of 10,000 people, run in-process as main runs
// it: arguments checked, the pool opened and read, the listing written to a file that it
// replaces. The target is under one second.
//
// The simulate command on 1,000 people, everyone included five to a team, beside the run
// alone on the same teams: the difference is what the command adds (opening the pool, the
// recommendation, the report and the log's text).
#include "cli/Command.h"
#include "session/Flows.h"
#include "session/FormTeams.h"
#include "simulator/Simulation.h"
#include "support/Pools.h"
#include "support/ScratchFolder.h"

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

constexpr int SimulatedPeople = 1'000;

void BM_SimulateCommand(benchmark::State& state) {
    const test::ScratchFolder folder("cli-bench");
    const std::string pool = folder.Path("Staff.qcp");
    test::WriteLargePool(pool, SimulatedPeople);
    const std::vector<std::string> arguments = {
        "simulate", pool,     "--objective", "per-team:5", "--include",
        "all",      "--seed", "1",           "--log",      folder.Path("Events.log")};
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        if (cli::Run(arguments, out, err) != cli::ExitOk)
            state.SkipWithError(err.str().c_str());
    }
}
BENCHMARK(BM_SimulateCommand)->Unit(benchmark::kSecond);

// The same teams as the command forms them.
SimulationInput EveryoneFivePerTeam(const std::string& pool) {
    Primary p;
    p.Pool.PoolPath = pool;
    TeamRequest request;
    request.objective.OnePerson = false;
    request.objective.Multiple = true;
    request.objective.ByAmountTeams = false;
    request.objective.ByPeoplePerTeam = true;
    request.objective.PeoplePerTeam = 5;
    if (!FormTeams(p, request))
        return {};
    return SimulationInputOf(p);
}

void BM_RunSimulationAlone(benchmark::State& state) {
    const test::ScratchFolder folder("cli-bench");
    const std::string pool = folder.Path("Staff.qcp");
    test::WriteLargePool(pool, SimulatedPeople);
    const SimulationInput input = EveryoneFivePerTeam(pool);
    if (TotalPlaced(input.Teams) != SimulatedPeople) {
        state.SkipWithError("the teams were not formed");
        return;
    }
    for (auto _ : state) {
        SimulationControl control;
        const SimulationResult result = RunSimulation(input, 1, control);
        if (result.Ending != SimulationResult::Outcome::Completed)
            state.SkipWithError("the run did not complete");
    }
}
BENCHMARK(BM_RunSimulationAlone)->Unit(benchmark::kSecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
