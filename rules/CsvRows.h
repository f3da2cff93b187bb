#pragma once

#include "pool/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// The small CSV files of the rules (the rules file, a teams file for new teammates), read
// whole: strictly UTF-8, with or without a byte-order mark; comma separated, or by
// semicolons or tabs where the first row uses those more (as spreadsheets in some
// languages save); quoting as RFC 4180 has it; CR LF, LF or CR line ends. Spaces around a
// cell that is not quoted are dropped, and so is the apostrophe the exports put before a
// cell a spreadsheet would take for a formula. A row without any text is no row.

// The most bytes a file may hold, and a cell: far more than any rules file of a pool of
// 100,000 people needs, and far less than the memory a file of some other kind, named by
// mistake, would take.
inline constexpr std::size_t CsvRowsMaxFileBytes = 64u << 20;
inline constexpr std::size_t CsvRowsMaxCellBytes = 4096;

// One row of cells, with its number as a spreadsheet gives it (the first line is row 1,
// blank lines count).
struct CsvRow {
    int Number = 0;
    std::vector<std::string> Cells;
};

// The rows of the bytes. Refused, the reason (no file) naming the row: a NUL byte (a
// binary file, or UTF-16), a byte that is not UTF-8, a cell past its bound, a quote out
// of place, a file past its bound.
Result<std::vector<CsvRow>> ParseCsvRows(std::string_view bytes);

// The whole file's rows, refused as ParseCsvRows does with the file named; a file that is
// not there is none (nothing, not a failure), and anything but a regular file is refused.
Result<std::optional<std::vector<CsvRow>>> ReadCsvRows(const std::string& path);

// A row as the exports write it: cells quoted where they need it (a separator, a quote, a
// line break, spaces at either end), an apostrophe before a cell a spreadsheet would take
// for a formula, CR LF at its end.
void AppendCsvRow(std::string& out, const std::vector<std::string>& cells);

// The mark a UTF-8 CSV file starts with, so that a spreadsheet reads it as UTF-8.
inline constexpr std::string_view CsvUtf8Bom = "\xEF\xBB\xBF";

} // namespace qc
