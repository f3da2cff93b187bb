// Saving and opening a team set of 10,000 people in 2,000 teams of five, against the pool
// of those 10,000 people, with 200 rules: each under 200 ms and within 3 MB a thousand
// people, 30 MB in all. The memory is the peak of the heap during the operation above what
// was held before it (every allocation counted through the global operator new), shown as
// PeakMB and as MBPer1000 people.
//
//   Save: TeamSetOf, then WriteTeamSet (the text, its check by reading it back, the
//         temporary file, fsync, rename).
//   Open: ReadTeamSet, then RestoreTeamSet against the pool: what the program then puts in
//         its teams, record numbers and marks.
//   OpenIntoTeams: the same and TeamStateOf, the teams as the session holds them; of its
//         peak, TeamsMB is the TeamState itself (two copies of a 1,952-byte record a
//         person: the grid's and the people in play), which replaces the teams the session
//         held before.
#include "support/Pools.h"
#include "teamset/RestoreTeamSet.h"
#include "teamset/TeamSetFile.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<long long> gHeld{0};
std::atomic<long long> gPeak{0};

void* Counted(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    const long long held = gHeld.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                           static_cast<long long>(malloc_usable_size(p));
    long long peak = gPeak.load();
    while (held > peak && !gPeak.compare_exchange_weak(peak, held)) {
    }
    return p;
}

void Uncounted(void* p) {
    if (!p)
        return;
    gHeld.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    std::free(p);
}

} // namespace

void* operator new(std::size_t size) {
    return Counted(size);
}
void* operator new[](std::size_t size) {
    return Counted(size);
}
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Uncounted(p);
}

namespace {

constexpr int kPeople = 10000;
constexpr int kTeams = 2000;
constexpr int kSize = 5;
constexpr int kRules = 200;

struct Fixture {
    std::filesystem::path folder;
    std::string poolPath;
    std::string setPath;
    qc::ProfileTable table;
    qc::TeamState teams;
    qc::Objective objective;
    qc::RuleSet rules;
    std::vector<int> listed;
    std::chrono::sys_seconds saved{
        std::chrono::sys_days{std::chrono::year{2026} / std::chrono::March / 14}};

    Fixture() {
        folder = std::filesystem::temp_directory_path() /
                 ("qc-teamset-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        poolPath = (folder / "Bench.qcp").string();
        setPath = (folder / "Bench.qct").string();
        static const char* const positions[] = {"", "Clerk", "Manager", "Analyst", "Driver"};
        table.reserve(kPeople);
        for (int k = 0; k < kPeople; ++k) {
            qc::ProfileRecord r =
                qc::test::Person("M\xc3\xbcller" + std::to_string(k),
                                 "Ann" + std::to_string(k % 97), positions[k % 5]);
            r.Notes.Store(std::string(200, static_cast<char>('a' + k % 26)));
            r.OwnLevels[static_cast<std::size_t>(k % qc::AttributeCount)] = 3;
            r.CompatLevels[static_cast<std::size_t>((k * 7) % qc::AttributeCount)] = -2;
            table.push_back(std::move(r));
        }
        (void)qc::ShapeTeams(teams, kTeams, kSize, qc::GridFit::Empty);
        for (int k = 0; k < kPeople; ++k) {
            teams.TeamGrid.At(k / kSize, k % kSize) = table[static_cast<std::size_t>(k)];
            teams.TeamGrid.SetRecommended(k / kSize, k % kSize, k % 7 != 0);
            qc::AddParticipant(teams, table[static_cast<std::size_t>(k)]);
        }
        objective.OnePerson = false;
        objective.Multiple = true;
        objective.AmountTeamsDesired = kTeams % 1000;
        for (int r = 0; r < kRules; ++r)
            rules.push_back({r % 2 ? qc::RuleKind::Apart : qc::RuleKind::Together,
                             {r * 40 + 1, r * 40 + 2, r * 40 + 13}});
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    qc::TeamSet Set() const {
        auto set = qc::TeamSetOf(
            {poolPath, table, objective, qc::TeamSetAim::Balanced, teams, listed, rules, saved});
        if (!set)
            std::abort();
        return *set;
    }
};

const Fixture& Pool() {
    static const Fixture fixture;
    return fixture;
}

// Runs `work` once an iteration and reports the highest peak of the heap above what was
// held when it began.
template <class Work> void Measure(benchmark::State& state, Work work) {
    long long worst = 0;
    for (auto _ : state) {
        const long long before = gHeld.load();
        gPeak.store(before);
        work();
        worst = std::max(worst, gPeak.load() - before);
    }
    state.counters["PeakMB"] = static_cast<double>(worst) / 1e6;
    state.counters["MBPer1000"] = static_cast<double>(worst) / 1e6 / (kPeople / 1000.0);
}

void BM_Save(benchmark::State& state) {
    const Fixture& f = Pool();
    Measure(state, [&] {
        const qc::TeamSet set = f.Set();
        if (!qc::WriteTeamSet(f.setPath, set))
            state.SkipWithError("the set could not be saved");
    });
    state.counters["FileKB"] = static_cast<double>(std::filesystem::file_size(f.setPath)) / 1e3;
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Open(benchmark::State& state) {
    const Fixture& f = Pool();
    if (!qc::WriteTeamSet(f.setPath, f.Set()))
        state.SkipWithError("the set could not be saved");
    std::size_t lost = 0;
    Measure(state, [&] {
        auto set = qc::ReadTeamSet(f.setPath);
        if (!set) {
            state.SkipWithError("the set could not be read");
            return;
        }
        const qc::RestoredTeamSet restored = qc::RestoreTeamSet(*set, f.poolPath, f.table);
        lost = restored.Lost.size();
        benchmark::DoNotOptimize(restored);
    });
    if (lost != 0)
        state.SkipWithError("people were lost on the way");
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenIntoTeams(benchmark::State& state) {
    const Fixture& f = Pool();
    if (!qc::WriteTeamSet(f.setPath, f.Set()))
        state.SkipWithError("the set could not be saved");
    Measure(state, [&] {
        auto set = qc::ReadTeamSet(f.setPath);
        if (!set) {
            state.SkipWithError("the set could not be read");
            return;
        }
        auto teams = qc::TeamStateOf(qc::RestoreTeamSet(*set, f.poolPath, f.table), f.table);
        benchmark::DoNotOptimize(teams);
    });
    const double teamsBytes = 2.0 * kPeople * sizeof(qc::ProfileRecord);
    state.counters["TeamsMB"] = teamsBytes / 1e6;
}
BENCHMARK(BM_OpenIntoTeams)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
