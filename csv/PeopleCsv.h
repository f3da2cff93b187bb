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
// A level is one of the profile editor's words or a whole number: one off its scale is kept
// as it is, as the pool file holds it, and one that no level of a pool can hold (beyond
// -32768..32767) is refused. Everything is checked before anything is written, so a file
// is imported whole or not at all.

// The header names of the fixed columns, as both directions spell them.
inline constexpr const char* CsvLastName = "Last Name";
inline constexpr const char* CsvFirstName = "First Name";
inline constexpr const char* CsvPosition = "Position";
inline constexpr const char* CsvNotes = "Notes";
inline constexpr const char* CsvCompatibilitySuffix = " (compatibility)";

// How many of the people read the preview shows.
inline constexpr int CsvPreviewRows = 10;

// The most a cell and a row of a file may hold. The longest field of a pool, the notes,
// holds 1,750 characters, at most 5,250 bytes of UTF-8; a file that passes these bounds is
// no list of people, and is refused as soon as it does, however large it is.
inline constexpr std::size_t CsvMaxCellBytes = 65'536;
inline constexpr std::size_t CsvMaxRowBytes = 1'048'576;
// How much of a text to be cut is kept to show.
inline constexpr std::size_t CsvCutTextBytes = 4'096;

// A text longer than its field, which the import cuts as the profile editor would.
struct CsvCut {
    int Row = 0;        // as a spreadsheet numbers it: the header is row 1
    std::string Column; // the header name as the file spells it
    std::string Text;   // the text read, its first CsvCutTextBytes bytes when longer
};

// A level given as a number off its scale, which the import keeps as it is: pools of older
// versions and other programs hold such levels, and their exports must read back the same.
struct CsvOffScale {
    int Row = 0;        // as a spreadsheet numbers it
    std::string Column; // the header name as the file spells it
    int Value = 0;
    bool Compatibility = false; // on the compatibility scale, else on the importance scale
};

// A file read and checked, not yet written: the people as they will be stored.
struct CsvImport {
    std::vector<ProfileRecord> Records;
    std::vector<std::string> IgnoredColumns; // header names that match no column
    std::vector<CsvCut> Cuts;
    std::vector<CsvOffScale> OffScale;
};

// Why a file was not imported: it could not be read, or it holds what a pool cannot.
struct CsvFailure {
    Error error;
    bool unreadable = false;
};

// Reads the bytes of a CSV file for a pool with these attributes. The text is UTF-16 (LE
// or BE) or UTF-8 when it starts with that byte-order mark, strictly so: a byte that is
// not UTF-8 after the UTF-8 mark is refused. Without a mark it is UTF-8 when every byte
// is, else Windows-1252. The separator (comma, semicolon or tab) is the one the header row
// uses most. A cell that starts with an apostrophe before what a spreadsheet takes for a
// formula (=, +, -, @, a tab or a carriage return, after any further apostrophes) loses that
// one apostrophe, which the export puts there. Refuses bad input naming the row and the
// column; a cell or a row past its bound is refused without reading further.
Result<CsvImport> ReadPeopleCsv(std::string_view bytes, const AttributeTable& attributes);
// ReadPeopleCsv on a file, read in pieces so that its size does not matter; a refusal
// names the file too.
Result<CsvImport, CsvFailure> ReadPeopleCsvFile(const std::string& path,
                                                const AttributeTable& attributes);

// What the import leaves out, changes or keeps off its scale, one sentence each, for a
// front end that shows no preview: each ignored column, each column whose texts are cut
// and each column with levels off their scale, with in how many rows.
std::vector<std::string> CsvWarnings(const CsvImport& people);

// The file's bytes: UTF-8 with a BOM, comma separated, CR LF after every row, fields
// quoted where they need it, an apostrophe before a text a spreadsheet would take for a
// formula. The pool's people in use in record order, with the header
// names ReadPeopleCsv takes and the levels as the editor's words.
std::string PoolCsv(const ProfileTable& records, const AttributeTable& attributes);
// The teams as the listings show them, one row per placed person: Team, Slot (both from
// 1), Last Name, First Name, Position and Record, the person's record number in `records`
// (the pool as read; empty when the person is no longer there).
std::string TeamsCsv(const TeamState& teams, const ProfileTable& records);

} // namespace qc
