// Importing 10,000 people from CSV into a pool: the file read and checked row by row, the
// people appended in one atomic rewrite and the pool read again. The target is under one
// second, a pause a user waits through without wondering.
#include "pool/AttributeSet.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "shell/CsvPeople.h"
#include "support/Files.h"
#include "support/Pools.h"
#include "support/ScratchFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace qc {
namespace {

constexpr int PeopleCount = 10'000;

// Every column the default attributes give, filled with words and numbers alike, and notes
// that need quoting.
std::string LargeCsv(const AttributeTable& attributes) {
    std::string csv = "Last Name,First Name,Position,Notes";
    for (const AttributeRecord& a : attributes)
        if (a.Name.Text() != UndefinedAttributeName)
            csv += "," + a.Name.Text() + "," + a.Name.Text() + " (compatibility)";
    csv += "\r\n";
    for (int k = 0; k < PeopleCount; ++k) {
        csv += "Smith" + std::to_string(k) + ",Ann" + std::to_string(k % 97) + ",Clerk," +
               "\"Joined in " + std::to_string(2000 + k % 20) + ",\nlikes \"\"tea\"\"\"";
        for (const AttributeRecord& a : attributes)
            if (a.Name.Text() != UndefinedAttributeName)
                csv += k % 2 ? ",Moderate(ly),Slightly Negative" : ",2,-1";
        csv += "\r\n";
    }
    return csv;
}

void BM_ImportPeople(benchmark::State& state) {
    const test::ScratchFolder folder("csv-people-bench");
    const std::string csvPath = folder.Path("people.csv");
    test::WriteBytes(csvPath, LargeCsv(DefaultAttributeSet()));
    Primary p;
    p.Pool.PoolPath = folder.Path("Pool.qcp");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(p.Pool.PoolPath);
        if (!Refresh(p).ok())
            state.SkipWithError("refresh failed");
        state.ResumeTiming();
        auto read = ReadPeopleCsvFile(csvPath, p.Pool.AttributeTable);
        if (!read.ok() || !ImportPeople(p, *read).ok())
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportPeople)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qc

BENCHMARK_MAIN();
