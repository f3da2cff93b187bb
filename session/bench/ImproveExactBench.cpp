// How good the teams Improve Teams leaves are on small pools (9 to 16 people, everyone
// placed, teams of 3 to 6, no structure), against every partition into the teams,
// enumerated: the best sum there is. The share of the possible rise, (improved - greedy) /
// (best - greedy), is the figure to watch: 1 means the improvement found the best teams.
// The annealing reference of the large pools (improve_annealing_bench) runs here too,
// briefly, where it must reach the enumeration's best, so that its figures on the large
// pools can be trusted.

#include "improve/Improve.h"
#include "session/bench/AnnealingReference.h"
#include "session/bench/BenchTable.h"
#include "session/bench/ImproveBenchKit.h"
#include "session/bench/ImproveObjective.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qc::bench {
namespace {

struct ExactBest {
    double best = -INFINITY; // in units of V
    long long partitions = 0;
};

// Every partition of the people into teams of `size`, each once: a team always takes the
// lowest-numbered person not yet placed, so that the order of the teams is never counted
// again. Each team's V is looked up by the set of its members, worked out beforehand.
class Enumeration {
public:
    Enumeration(const Model& model, int size)
        : size_(size), people_(static_cast<int>(model.people.size())),
          value_(std::size_t{1} << people_, 0) {
        const std::size_t width = model.width;
        std::vector<double> welcomes(width), own(width);
        for (std::uint32_t mask = 0; mask < value_.size(); ++mask) {
            if (std::popcount(mask) != size_)
                continue;
            std::ranges::fill(welcomes, 0);
            std::ranges::fill(own, 0);
            double self = 0, required = 0;
            for (int p = 0; p < people_; ++p)
                if (mask & (1u << p)) {
                    for (std::size_t d = 0; d < width; ++d) {
                        welcomes[d] += model.Welcomes(p)[d];
                        own[d] += model.Own(p)[d];
                    }
                    self += model.self[static_cast<std::size_t>(p)];
                    required += model.required[static_cast<std::size_t>(p)];
                }
            value_[mask] = TeamValue(welcomes.data(), own.data(), width, self, required, size_);
        }
    }

    ExactBest Run() {
        result_ = {};
        Place((std::uint32_t{1} << people_) - 1, 0);
        return result_;
    }

private:
    void Place(std::uint32_t open, double sum) {
        if (open == 0) {
            ++result_.partitions;
            result_.best = std::max(result_.best, sum);
            return;
        }
        const std::uint32_t first = open & (~open + 1);
        Choose(open & ~first, first, size_ - 1, open, sum);
    }
    // Adds `need` more of `candidates` to `team`, each set once (in increasing order).
    void Choose(std::uint32_t candidates, std::uint32_t team, int need, std::uint32_t open,
                double sum) {
        if (need == 0) {
            Place(open & ~team, sum + value_[team]);
            return;
        }
        while (std::popcount(candidates) >= need) {
            const std::uint32_t pick = candidates & (~candidates + 1);
            candidates &= ~pick;
            Choose(candidates, team | pick, need - 1, open, sum);
        }
    }

    int size_;
    int people_;
    std::vector<double> value_;
    ExactBest result_;
};

long long PartitionCount(int people, int size) {
    // people! / (size!^teams teams!), built up one team at a time: C(n - 1, size - 1) ways
    // for the team of the lowest person left.
    long long count = 1;
    for (int left = people; left > 0; left -= size) {
        long long ways = 1;
        for (int k = 1; k < size; ++k)
            ways = ways * (left - k) / k;
        count *= ways;
    }
    return count;
}

Table exactTable("Against the best partition, by enumeration (everyone placed, no structure)",
                 Line("%6s %5s %5s %12s %12s %12s %6s %-11s %6s %8s %10s %7s %7s", "people", "size",
                      "seed", "greedy", "improved", "best", "share", "end", "best?", "ms",
                      "partitions", "enum s", "anneal?"),
                 SumsNote);

void ImproveAgainstExact(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    const auto seed = static_cast<unsigned>(state.range(2));
    // Nobody placed by hand and no structure, each pool of its own seed: the pools the exact
    // reference can enumerate, each different.
    const auto run = RecommendAndImprove(state, {people, people / size, size, 0, {}, seed});
    if (!run)
        return;
    const auto& [greedy, improved, outcome, took] = *run;
    const Model model = ModelOf(greedy);
    if (static_cast<int>(model.people.size()) != people || TotalPlaced(greedy.Teams) != people) {
        state.SkipWithError("the recommendation did not place everyone");
        return;
    }
    const double greedySum = CheckedSum(greedy);
    const double improvedSum = CheckedSum(improved);
    const Clock::time_point start = Clock::now();
    Enumeration enumeration(model, size);
    const ExactBest exact = enumeration.Run();
    const double enumerated = Seconds(Clock::now() - start);
    const double bestSum = model.unit * exact.best;
    if (std::isnan(greedySum) || std::isnan(improvedSum) || !SamePeople(greedy, improved) ||
        exact.partitions != PartitionCount(people, size)) {
        state.SkipWithError("the reference does not agree with the simulator's expectation");
        return;
    }
    const double share = ShareOf(greedySum, improvedSum, bestSum);
    // The annealing reference of the large pools on the same pool, briefly: how near it
    // comes to the best says how far its figures can be trusted where nothing is exact.
    ReferenceAnnealing annealing(model, {}, TeamsOf(model), TeamsIn(improved, greedy, model));
    const double annealedSum =
        model.unit * annealing.Run(std::min(0.25, ReferenceSeconds()), 1).best;
    state.counters["greedy_sum"] = greedySum;
    state.counters["improved_sum"] = improvedSum;
    state.counters["best_sum"] = bestSum;
    state.counters["share"] = share;
    state.counters["proven"] = outcome.End == ImproveEnd::Proven;
    const auto reaches = [&](double sum) {
        return sum >= bestSum - 1e-6 * std::max(1.0, std::abs(bestSum)) ? "yes" : "no";
    };
    exactTable.Add(Line("%6d %5d %5u %12.1f %12.1f %12.1f %6.3f %-11s %6s %8.1f %10lld %7.2f "
                        "%7s",
                        people, size, seed, greedySum, improvedSum, bestSum, share,
                        EndText(outcome.End), reaches(improvedSum), 1000 * Seconds(took),
                        exact.partitions, enumerated, reaches(annealedSum)));
}

BENCHMARK(ImproveAgainstExact)
    ->ArgNames({"people", "size", "seed"})
    ->Args({9, 3, 1})
    ->Args({10, 5, 2})
    ->Args({12, 3, 3})
    ->Args({12, 4, 4})
    ->Args({12, 6, 5})
    ->Args({15, 3, 6})
    ->Args({15, 5, 7})
    ->Args({16, 4, 8})
    ->Args({12, 4, 9})
    ->Args({15, 3, 10})
    ->Args({16, 4, 11})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
} // namespace qc::bench
