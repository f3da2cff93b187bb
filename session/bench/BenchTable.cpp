/*
 * Gathers the tables the benchmarks fill and prints them after the run. Each Table adds itself to
 * one shared list when built, and PrintAll walks that list in build order. It prints each table's
 * title, heading and rows, then each distinct note once.
 */
#include "session/bench/BenchTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace qc::bench {
namespace {

// Made on first use, so that tables defined in any file find it.
std::vector<const Table*>& Tables() {
    static std::vector<const Table*> tables;
    return tables;
}

} // namespace

Table::Table(std::string title, std::string heading, std::string note)
    : title_(std::move(title)), heading_(std::move(heading)), note_(std::move(note)) {
    // Only a pointer is kept, so a table must outlive PrintAll; copying is deleted so that the
    // pointer stays this object's own.
    Tables().push_back(this);
}

void Table::PrintAll() {
    std::vector<std::string> notes;
    for (const Table* table : Tables()) {
        std::printf("\n%s:\n%s\n", table->title_.c_str(), table->heading_.c_str());
        for (const std::string& row : table->rows_)
            std::printf("%s\n", row.c_str());
        // A linear search keeps the notes in first-seen order, so two tables with the same note
        // print it once.
        if (!table->note_.empty() && std::ranges::find(notes, table->note_) == notes.end())
            notes.push_back(table->note_);
    }
    for (const std::string& note : notes)
        std::printf("\n%s\n", note.c_str());
}

} // namespace qc::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // This runs after every benchmark has finished, so each table holds all its rows.
    qc::bench::Table::PrintAll();
    return 0;
}
