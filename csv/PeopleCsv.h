#pragma once

#include "pool/Records.h"
#include "pool/Result.h"
#include "pool/TeamState.h"

#include <string>
#include <string_view>
#include <vector>

namespace qc {

// People exchanged with spreadsheets as CSV. A file read in has a header row whose names
// pick the columns, in any order and any case:
//   Last Name, First Name, Position, Notes, and for every attribute whose name is not
//   "UNDEFINED" its name (the person's own level) and "NAME (compatibility)".
// A level is one of the profile editor's words or a number of its scale. Everything is
// checked before anything is written, so a file is imported whole or not at all.

// The header names of the fixed columns, as both directions spell them.
inline constexpr const char* CsvLastName = "Last Name";
inline constexpr const char* CsvFirstName = "First Name";
inline constexpr const char* CsvPosition = "Position";
inline constexpr const char* CsvNotes = "Notes";
inline constexpr const char* CsvCompatibilitySuffix = " (compatibility)";

// How many of the people read the preview shows.
inline constexpr int CsvPreviewRows = 10;

// A text longer than its field, which the import cuts as the profile editor would.
struct CsvCut {
    int Row = 0;        // as a spreadsheet numbers it: the header is row 1
    std::string Column; // the header name as the file spells it
    std::string Text;   // the whole text read
};

// A file read and checked, not yet written: the people as they will be stored.
struct CsvImport {
    std::vector<ProfileRecord> Records;
    std::vector<std::string> IgnoredColumns; // header names that match no column
    std::vector<CsvCut> Cuts;
};

// Reads the bytes of a CSV file for a pool with these attributes: UTF-8 (a BOM is
// skipped) or, when the bytes are not valid UTF-8, Windows-1252; the separator (comma,
// semicolon or tab) is the one the header row uses most. Refuses bad input naming the row
// and the column.
Result<CsvImport> ReadPeopleCsv(std::string_view bytes, const AttributeTable& attributes);
// The bytes of a CSV file, read whole; a file that cannot be read fails naming it.
Result<std::string> ReadCsvBytes(const std::string& path);
// ReadPeopleCsv on the file's bytes, a refusal naming the file too.
Result<CsvImport> ReadPeopleCsvFile(const std::string& path, const AttributeTable& attributes);

// The file's bytes: UTF-8 with a BOM, comma separated, CR LF after every row, fields
// quoted where they need it. The pool's people in use in record order, with the header
// names ReadPeopleCsv takes and the levels as the editor's words.
std::string PoolCsv(const ProfileTable& records, const AttributeTable& attributes);
// The teams as the listings show them, one row per placed person: Team, Slot (both from
// 1), Last Name, First Name, Position and Record, the person's record number in `records`
// (the pool as read; empty when the person is no longer there).
std::string TeamsCsv(const TeamState& teams, const ProfileTable& records);

} // namespace qc
