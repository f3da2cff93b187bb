// The pool file on a 10,000-record pool (about 19.5 MB), each operation timed beside the
// plainest way to move the same bytes: one buffered pass that reads them (and, for the
// delete, writes and syncs them). The counters show both times and their ratio.
#include "pool/PoolFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace {

// Number of records written into the benchmark pool.
constexpr int kRecords = 10000;

// Builds the pool's bytes once in memory and writes them into a temporary folder; Restore rewrites
// the file from those bytes so that each delete starts from the same pool, and the destructor
// removes the folder.
struct Fixture {
    std::filesystem::path folder;
    std::string pool;
    std::string bytes;

    Fixture() {
        // The process id keeps runs that happen at the same time from sharing a folder.
        folder =
            std::filesystem::temp_directory_path() / ("qc-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        pool = (folder / "Bench.qcp").string();
        bytes.resize(kRecords * qc::ProfileRecordSize);
        std::array<char, qc::ProfileRecordSize> record{};
        for (int n = 0; n < kRecords; ++n) {
            qc::ProfileRecord r;
            r.FirstName.Store("First" + std::to_string(n));
            r.LastName.Store("Last" + std::to_string(n));
            r.Position.Store(n % 2 ? "Clerk" : "Engineer");
            r.Notes.Store(std::string(200, 'n'));
            // Gives each record one level, cycling through the attributes, so that records differ
            // beyond their names.
            r.OwnLevels[n % qc::AttributeCount] = 3;
            qc::SetProfileFlags(r);
            qc::EncodeProfile(r, record);
            // Record n lands at offset n times ProfileRecordSize, so the file holds the records
            // back to back.
            std::copy(record.begin(), record.end(), bytes.begin() + n * qc::ProfileRecordSize);
        }
        Restore();
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    void Restore() const { std::ofstream(pool, std::ios::binary | std::ios::trunc) << bytes; }
};

// A function-local static builds the fixture on first use and shares it between both benchmarks;
// its destruction at exit removes the folder.
const Fixture& Pool() {
    static const Fixture fixture;
    return fixture;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

constexpr std::size_t kChunk = 64 * 1024;

// One buffered pass reading the whole file into memory.
std::vector<char> ReadAll(const std::string& path) {
    // The buffer is sized from the file's size up front; a read that returns nothing ends the loop
    // and leaves the rest of the buffer zero.
    std::vector<char> bytes(std::filesystem::file_size(path));
    std::FILE* in = std::fopen(path.c_str(), "rb");
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t got =
            std::fread(bytes.data() + done, 1, std::min(kChunk, bytes.size() - done), in);
        if (got == 0)
            break;
        done += got;
    }
    std::fclose(in);
    return bytes;
}

// One buffered pass reading the file and writing its bytes to another, then syncing it as
// every rewrite of a pool must.
void CopyAll(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = std::fopen(to.c_str(), "wb");
    std::vector<char> chunk(kChunk);
    // Copies until fread returns 0, which happens at end of file or on an error.
    while (const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), in))
        std::fwrite(chunk.data(), 1, got, out);
    std::fflush(out);
    ::fsync(::fileno(out));
    std::fclose(out);
    std::fclose(in);
}

// Turns the summed seconds into milliseconds per iteration; ratio is operation over baseline, so
// 30 ms against 20 ms gives 1.5.
void Report(benchmark::State& state, double operation, double baseline) {
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["op_ms"] = operation / iterations * 1e3;
    state.counters["baseline_ms"] = baseline / iterations * 1e3;
    state.counters["ratio"] = operation / baseline;
}

void BM_LoadProfileTable(benchmark::State& state) {
    const Fixture& fixture = Pool();
    double operation = 0;
    double baseline = 0;
    std::size_t count = 0;
    // Under manual timing only the load counts as the iteration's time; the ReadAll baseline is
    // timed separately and shows up only in the counters.
    for (auto _ : state) {
        auto start = Clock::now();
        auto table = qc::LoadProfileTable(fixture.pool);
        const double took = Seconds(start);
        operation += took;
        state.SetIterationTime(took);
        if (!table.ok()) {
            state.SkipWithError(table.error().Message().c_str());
            return;
        }
        // The count from the last iteration sizes the memory counter below.
        count = table->size();
        benchmark::DoNotOptimize(table);
        start = Clock::now();
        benchmark::DoNotOptimize(ReadAll(fixture.pool));
        baseline += Seconds(start);
    }
    Report(state, operation, baseline);
    // Memory of the in-memory table against the file it was loaded from.
    state.counters["table_per_file_size"] =
        static_cast<double>(sizeof(qc::ProfileRecord) * count) /
        static_cast<double>(std::filesystem::file_size(fixture.pool));
}
BENCHMARK(BM_LoadProfileTable)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DeleteFirstRecord(benchmark::State& state) {
    const Fixture& fixture = Pool();
    const std::string copy = (fixture.folder / "Copy.qcp").string();
    double operation = 0;
    double baseline = 0;
    for (auto _ : state) {
        // The restore lies outside the timed span, so each delete runs on a full pool of kRecords
        // records.
        state.PauseTiming();
        fixture.Restore();
        state.ResumeTiming();
        auto start = Clock::now();
        const qc::Status status = qc::DeleteRecord(fixture.pool, 1);
        const double took = Seconds(start);
        operation += took;
        state.SetIterationTime(took);
        if (!status) {
            state.SkipWithError(status.error().Message().c_str());
            return;
        }
        start = Clock::now();
        // The baseline copies the pool as it is after the delete, so it moves one record fewer
        // than the pool held before.
        CopyAll(fixture.pool, copy);
        baseline += Seconds(start);
    }
    Report(state, operation, baseline);
    // Leaves the pool whole for any benchmark that runs after this one.
    fixture.Restore();
}
BENCHMARK(BM_DeleteFirstRecord)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
