#pragma once

// What the benchmarks of Improve Teams share: the recommendation's teams improved as the
// program improves them, and the rows of the tables they print after the benchmarks.

#include "improve/Improve.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace qc::bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d);

const char* EndText(ImproveEnd end);

// The pool of a benchmark, as test::PrepareRecommendation writes it: `included` people to
// recommend for and `byHand` placed by hand, teams of `size`, the structure, the seed.
struct PoolShape {
    int included;
    int teams;
    int size;
    int byHand;
    std::vector<std::string> structure = {"Manager", "Engineer"};
    unsigned seed = 7;
};

// The recommendation's teams on a pool of that shape, written afresh; nothing when the
// recommendation fails, which is told to the benchmark.
std::optional<SimulationInput> Recommended(benchmark::State& state, const PoolShape& shape);

// Those teams, then Improve Teams on them within the default limits once per iteration.
struct ImproveRun {
    SimulationInput greedy;
    SimulationInput improved;
    Improvement outcome;
    Clock::duration took{};
};
std::optional<ImproveRun> RecommendAndImprove(benchmark::State& state, const PoolShape& shape);

// A row of a table, printf-formatted.
std::string Line(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The note below the tables of sums.
inline constexpr const char* SumsNote =
    "Sums are of the members' expected points. share = (improved - greedy) / (best - greedy).";

} // namespace qc::bench
