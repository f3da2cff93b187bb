/*
 * Measures the whole recommendation on a pool written to a temporary file. Prepare draws random
 * profiles, writes them both to the file and to the in-memory profile table, and sets an objective
 * of some teams of a given size with a two-position structure. It also places ten people by hand
 * and checks everyone left on the available list. Recommendation then restores the teams and the
 * setup before each timed run and calls Recommend, so every iteration starts from the same state.
 */
#include "engine/Recommend.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <unistd.h>

namespace qc {
namespace {

namespace fs = std::filesystem;

// Appends k in decimal to the prefix, e.g. ("Person", 12) gives "Person12".
std::string Numbered(const char* prefix, int k) {
    std::string text = prefix;
    text += std::to_string(k);
    return text;
}

// A pool of `included` people plus two placed by hand in each of the first five teams,
// the objective `teams` teams of `size` with a two-position structure, everyone checked.
void Prepare(Primary& p, const fs::path& pool, int included, int teams, int size) {
    // A fixed seed, so every run of the benchmark draws the same pool; the lambda draws
    // inclusively from lo to hi.
    std::mt19937 random(7);
    const auto level = [&](int lo, int hi) {
        return static_cast<std::int16_t>(std::uniform_int_distribution<int>(lo, hi)(random));
    };
    // The empty last entry can be drawn like the others (level(0, 5) reaches index 5), so some
    // people have no position.
    const char* positions[] = {"Clerk", "Manager", "Engineer", "Analyst", "Designer", ""};
    const int byHand = 10;
    // The records laid end to end, ProfileRecordSize bytes each, written to the pool file in one
    // go.
    std::vector<char> bytes;
    for (int k = 0; k < included + byHand; ++k) {
        ProfileRecord r;
        r.LastName.Store(Numbered("Person", k));
        r.FirstName.Store(Numbered("F", k % 97));
        r.Position.Store(positions[level(0, 5)]);
        for (int a = 0; a < AttributeCount; ++a) {
            r.OwnLevels[a] = level(0, 3);
            r.CompatLevels[a] = level(-3, 3);
        }
        SetProfileFlags(r);
        p.Pool.ProfileTable.push_back(r);
        // Grows the buffer by one record, then encodes into exactly its last ProfileRecordSize
        // bytes; the span's fixed extent must equal that size.
        bytes.resize(bytes.size() + ProfileRecordSize);
        EncodeProfile(r, std::span<char, ProfileRecordSize>(bytes.end() - ProfileRecordSize,
                                                            ProfileRecordSize));
    }
    p.Pool.ProfileTable.erase(p.Pool.ProfileTable.begin());
    FILE* file = std::fopen(pool.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    p.Pool.PoolPath = pool.string();
    p.Pool.AttributeTable = DefaultAttributeSet();
    p.Setup.Objective.OnePerson = false;
    p.Setup.Objective.Multiple = true;
    p.Setup.Objective.Everyone = false;
    p.Setup.Objective.Some = true;
    // The objective keeps its amounts as text, as they are entered.
    p.Setup.Objective.SomeAmountTeamsDesired = std::to_string(teams);
    p.Setup.Objective.SomePeoplePerTeam = std::to_string(size);
    p.Setup.Objective.Structure = {"Manager", "Engineer"};
    p.Teams.TeamCount = static_cast<std::int16_t>(teams);
    p.Teams.TeamSize = static_cast<std::int16_t>(size);
    (void)ClearTeamGrid(p.Teams);
    p.Setup.Available.Fill(p.Pool.ProfileTable);
    BuildPositionList(p.Pool);
    // Hand places: h / 2 gives teams 0 to 4, an even h the first slot and an odd h the last; e.g.
    // h = 3 goes to team 1, slot size - 1. Each index is looked up before its person leaves the
    // available list.
    for (int h = 0; h < byHand; ++h) {
        const int index = p.Setup.Available.IndexOfRecord(h + 1);
        p.Teams.TeamGrid.At(h / 2, h % 2 == 0 ? 0 : size - 1) = p.Pool.ProfileTable[h];
        AddParticipant(p.Teams, p.Pool.ProfileTable[h]);
        p.Setup.Available.Remove(index);
    }
    // Checks everyone left on the list, so the recommendation considers all of them.
    for (int i = 0; i < p.Setup.Available.Count(); ++i)
        p.Setup.Available.SetChecked(i, true);
}

void Recommendation(benchmark::State& state) {
    // The process id and the people count in the name keep concurrent processes and the two
    // argument sets from sharing one file.
    const fs::path pool =
        fs::temp_directory_path() /
        ("qc-bench-" + std::to_string(::getpid()) + "-" + std::to_string(state.range(0)) + ".qcp");
    Primary p;
    Prepare(p, pool, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
            static_cast<int>(state.range(2)));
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
        // Reading a grid cell keeps the recommendation's result observed.
        benchmark::DoNotOptimize(p.Teams.TeamGrid.At(0, 0));
    }
    // Removed only after every iteration, since each run reads the pool from this file.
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
