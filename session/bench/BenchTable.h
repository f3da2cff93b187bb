#pragma once

#include <string>
#include <vector>

namespace qc::bench {

// A table that a benchmark fills as it runs, printed after all the benchmarks have run, in
// the order the tables were made; then each note the tables carry, once. The program's main
// is in BenchTable.cpp: it runs the benchmarks of the command line, then prints the tables.
class Table {
public:
    Table(std::string title, std::string heading, std::string note = {});
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    void Add(std::string row) { rows_.push_back(std::move(row)); }

    static void PrintAll();

private:
    std::string title_, heading_, note_;
    std::vector<std::string> rows_;
};

} // namespace qc::bench
