#include "engine/Recommend.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "session/TeamGains.h"
#include "support/Teams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
    // Two people by hand in each of the first teams, as many as there are; at the pool's
    // cap they are of the 100,000.
    const int teamCount = static_cast<int>(state.range(1));
    const int byHand = std::min(10, 2 * teamCount);
    const int included = std::min(static_cast<int>(state.range(0)), MaxPoolRecords - byHand);
    test::PrepareRecommendation(p, pool, included, teamCount, static_cast<int>(state.range(2)),
                                byHand);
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

// The recommendation as the program runs it at the largest sizes: the pool's cap of
// 100,000 people into 327 teams of 100 (at most 5 s on two cores), 20,000 people into 2
// and into 200 teams (under a second), 31,968 into 999 teams of 32.
BENCHMARK(Recommendation)
    ->ArgNames({"people", "teams", "size"})
    ->Args({1000, 200, 5})
    ->Args({5000, 500, 10})
    ->Args({20000, 2, 10000})
    ->Args({20000, 200, 100})
    ->Args({31968, 999, 32})
    ->Args({100000, 327, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What a recommendation adds for the results box: the teams' expected gains worked out
// and the box written with them, on teams as the recommendation leaves them (everyone in
// play placed in order, the pool's averages kept) without running it each time.
void ExpectedGainsShown(benchmark::State& state) {
    const fs::path pool =
        fs::temp_directory_path() / ("qc-bench-gains-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(state.range(0)) + ".qcp");
    Primary p;
    const int teams = static_cast<int>(state.range(1));
    const int size = static_cast<int>(state.range(2));
    test::PrepareRecommendation(p, pool, static_cast<int>(state.range(0)), teams, size, 0, {});
    for (std::size_t k = 0; k < p.Pool.ProfileTable.size(); ++k) {
        const int place = static_cast<int>(k);
        if (place < teams * size)
            p.Teams.TeamGrid.At(place / size, place % size) = p.Pool.ProfileTable[k];
        AddParticipant(p.Teams, p.Pool.ProfileTable[k]);
    }
    p.PositionAverages = ComputePositionAverages(p.Pool);
    p.Setup.Controls.TeamOutput = true;
    for (auto _ : state) {
        p.Setup.Gains.reset();
        ShowExpectedGains(p);
        benchmark::DoNotOptimize(p.Setup.Controls.Results.data());
    }
    fs::remove(pool);
}

BENCHMARK(ExpectedGainsShown)
    ->ArgNames({"people", "teams", "size"})
    ->Args({1000, 200, 5})
    ->Args({5000, 500, 10})
    ->Args({20000, 2, 10000})
    ->Args({100000, 327, 100})
    ->Unit(benchmark::kMillisecond);

// The same recommendation under rules between people: half of them keep apart the five of
// an earlier team (new teammates), half keep someone of those together with someone of no
// earlier team, so that groups and the people kept apart from them meet. Against
// Recommendation of the same size, at most 1.2 times as long.
void RecommendationUnderRules(benchmark::State& state) {
    const fs::path pool =
        fs::temp_directory_path() / ("qc-bench-rules-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(state.range(0)) + ".qcp");
    Primary p;
    const int people = static_cast<int>(state.range(0));
    test::PrepareRecommendation(p, pool, people, static_cast<int>(state.range(1)),
                                static_cast<int>(state.range(2)));
    // Records 1-10 are placed by hand; the rules name people from record 11 on.
    const int rules = static_cast<int>(state.range(3));
    const int earlierTeams = rules / 2;
    for (int i = 0; i < earlierTeams; ++i) {
        Rule apart{RuleKind::Apart, {}};
        for (int k = 0; k < 5; ++k)
            apart.People.push_back(11 + i * 5 + k);
        p.Rules.Rules.push_back(apart);
    }
    for (int j = 0; j < rules - earlierTeams; ++j)
        p.Rules.Rules.push_back({RuleKind::Together, {11 + 5 * j, 11 + 5 * earlierTeams + j}});
    const TeamState teams = p.Teams;
    const SetupState setup = p.Setup;
    std::size_t leftOut = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.Teams = teams;
        p.Setup = setup;
        state.ResumeTiming();
        if (const Status done = Recommend(p); !done)
            state.SkipWithError(done.error().Message().c_str());
        leftOut = p.Rules.LeftOut.size();
        benchmark::DoNotOptimize(p.Teams.TeamGrid.At(0, 0));
    }
    state.counters["left_out"] = static_cast<double>(leftOut);
    fs::remove(pool);
}

BENCHMARK(RecommendationUnderRules)
    ->ArgNames({"people", "teams", "size", "rules"})
    ->Args({1000, 200, 5, 200})
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
