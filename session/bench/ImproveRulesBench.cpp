// Improve Teams through the session on 1,000 people in 200 teams of five, with no rules and
// with 200 rules between people, the whole call as the main window makes it (the people
// named by record, the search, the teams taken back): under the rules it takes at most 1.2
// times as long. The work decides, not the clock: the budget is far beyond it. The
// recommendation under the rules forms other teams, which cost the search differently in
// themselves: a third row improves those teams without the rules, against which the row
// under the rules shows what keeping them costs.

#include "improve/Improve.h"
#include "rules/BrokenRules.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "session/bench/BenchTable.h"
#include "session/bench/ImproveBenchKit.h"
#include "support/ScratchFolder.h"
#include "support/Teams.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <map>

namespace qc::bench {
namespace {

Table rulesTable("Improve Teams under rules between people (default work, budget out of reach)",
                 Line("%6s %5s %5s %8s %5s %8s %5s %-9s %6s %11s %11s %6s %5s", "people", "teams",
                      "rules", "seconds", "ratio", "cpu s", "ratio", "end", "moved", "gain before",
                      "gain after", "broken", "left"),
                 "seconds: of the call, a mean over the runs; cpu s: the processor time of both "
                 "threads, which other work on the machine disturbs less; kept: whether Improve "
                 "Teams keeps the rules (the recommendation does in any case); ratio: against the "
                 "pool without rules, and for the rules kept, against the same teams improved "
                 "without them; broken: the rules the teams break after; left: people left out "
                 "for a rule after.");

struct Took {
    double seconds, processor;
};
std::map<std::pair<int, bool>, Took> took;

// Half the rules keep apart the five of an earlier team (new teammates), half keep someone
// of those together with someone of no earlier team, so that groups and the people kept
// apart from them meet, as the recommendation's benchmark under rules has them. Records 1-10
// are placed by hand; the rules name people from record 11 on.
RuleSet TwoHundredKinds(int rules) {
    RuleSet set;
    const int earlierTeams = rules / 2;
    for (int i = 0; i < earlierTeams; ++i) {
        Rule apart{RuleKind::Apart, {}};
        for (int k = 0; k < 5; ++k)
            apart.People.push_back(11 + i * 5 + k);
        set.push_back(apart);
    }
    for (int j = 0; j < rules - earlierTeams; ++j)
        set.push_back({RuleKind::Together, {11 + 5 * j, 11 + 5 * earlierTeams + j}});
    return set;
}

void ImproveUnderRules(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int teams = static_cast<int>(state.range(1));
    const int rules = static_cast<int>(state.range(2));
    const bool kept = state.range(3) != 0;
    const test::ScratchFolder folder("improve-rules-bench");
    Primary p;
    test::PrepareRecommendation(p, folder.Path("pool.qcp"), people, teams, people / teams);
    p.Rules.Rules = TwoHundredKinds(rules);
    if (const Status recommended = Recommend(p); !recommended) {
        state.SkipWithError(recommended.error().Message().c_str());
        return;
    }
    if (!kept)
        p.Rules = RulesState{};
    const TeamState recommendedTeams = p.Teams;
    const SetupState setup = p.Setup;
    const std::vector<RuleLeftOut> leftOut = p.Rules.LeftOut;
    ImproveLimits limits;
    limits.Budget = std::chrono::minutes(10);
    Improvement outcome;
    Clock::duration wall{};
    std::clock_t processor = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.Teams = recommendedTeams;
        p.Setup = setup;
        p.Rules.LeftOut = leftOut;
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        const std::clock_t startProcessor = std::clock();
        outcome = ImproveTeams(p, limits);
        processor += std::clock() - startProcessor;
        wall += Clock::now() - start;
        ++runs;
        benchmark::DoNotOptimize(p.Teams.TeamGrid.At(0, 0));
    }
    std::vector<int> listed;
    for (const AvailableItem& item : p.Setup.Available.Items())
        listed.push_back(item.RecordNumber);
    // Kept or not, the rules the recommendation kept.
    const int broken =
        FindBrokenRules(TwoHundredKinds(rules), MembersOf(p.Teams, p.Pool.ProfileTable, listed))
            .Count();
    const double seconds = Seconds(wall) / runs;
    const double processorSeconds = static_cast<double>(processor) / CLOCKS_PER_SEC / runs;
    took[{rules, kept}] = {seconds, processorSeconds};
    // Against no rules; the teams the rules formed, against those teams improved freely.
    const std::pair<int, bool> against =
        kept && rules > 0 ? std::pair(rules, false) : std::pair(0, true);
    const bool known = took.contains(against);
    const double ratio = known ? seconds / took[against].seconds : NAN;
    const double processorRatio = known ? processorSeconds / took[against].processor : NAN;
    state.counters["seconds"] = seconds;
    state.counters["ratio"] = ratio;
    state.counters["cpu_seconds"] = processorSeconds;
    state.counters["cpu_ratio"] = processorRatio;
    state.counters["broken"] = broken;
    state.counters["left_out"] = static_cast<double>(p.Rules.LeftOut.size());
    state.counters["left_out_before"] = static_cast<double>(leftOut.size());
    rulesTable.Add(Line("%6d %5d %5d %4s %8.3f %5.2f %8.3f %5.2f %-9s %6d %+10.3f%% %+10.3f%% %6d "
                        "%5zu",
                        people, teams, rules, kept ? "yes" : "no", seconds, ratio, processorSeconds,
                        processorRatio, EndText(outcome.End), outcome.Moved,
                        outcome.GainBefore.value_or(NAN), outcome.GainAfter.value_or(NAN), broken,
                        p.Rules.LeftOut.size()));
}

// Without rules first, then the teams the rules formed improved without and with them: the
// ratios are against the rows before.
BENCHMARK(ImproveUnderRules)
    ->ArgNames({"people", "teams", "rules", "kept"})
    ->Args({1000, 200, 0, 1})
    ->Args({1000, 200, 200, 0})
    ->Args({1000, 200, 200, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace
} // namespace qc::bench
