/*
 * Turns an earlier teams CSV into rules that keep former teammates apart. FromRows finds the
 * columns by header name and indexes the pool's occupied records by their names. It then resolves
 * each data row to a record: the Record cell's record if that still holds the row's names, or when
 * the file gives no names, then the first untaken record with those names. Rows it cannot resolve
 * become notes. Records are grouped by team number in an ordered map, so the rules come out in
 * team order. The two public functions differ only in where the bytes come from and in putting the
 * path on a refusal.
 */
#include "rules/NewTeammates.h"

#include "pool/FileIo.h"
#include "rules/CsvRows.h"
#include "rules/PersonNames.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <unordered_map>

namespace qc {
namespace {

// Only ASCII letters are lowered, so header names match regardless of ASCII case.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// A whole number from 1 that fits an int, as the exports write team and record numbers.
std::optional<int> Number(std::string_view cell) {
    // At most nine digits keeps the value at or below 999,999,999, inside an int. "007" reads as
    // 7, while "0" and "" are refused.
    if (cell.empty() || cell.size() > 9)
        return std::nullopt;
    int value = 0;
    for (const char c : cell) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < 1)
        return std::nullopt;
    return value;
}

// The person of a row as the Available list would show them, or by the record the row
// names when it gives no names.
std::string Who(std::string_view last, std::string_view first, std::string_view position,
                std::string_view record) {
    // "Lee", "Ann", "Clerk" give the label "Lee, Ann (Clerk)"; with one name there is no comma.
    std::string label(last);
    if (!last.empty() && !first.empty())
        label += ", ";
    label += first;
    if (!position.empty())
        label += " (" + std::string(position) + ")";
    if (label.empty())
        return record.empty() ? std::string("a person without names")
                              : "record " + std::string(record);
    return QuotedName(label);
}

// -1 marks a column the header does not name; Cell then yields an empty text.
struct Columns {
    int Team = -1;
    int LastName = -1;
    int FirstName = -1;
    int Position = -1;
    int Record = -1;
};

std::string Cell(const CsvRow& row, int column) {
    if (column < 0 || static_cast<std::size_t>(column) >= row.Cells.size())
        return {};
    return row.Cells[column];
}

Result<NewTeammates> FromRows(const std::vector<CsvRow>& rows,
                              std::span<const ProfileRecord> table) {
    const std::string notTeams = "is this a teams file, as Export Teams as CSV writes it?";
    if (rows.empty())
        return Error{"", "the file holds no rows: " + notTeams};
    Columns columns;
    const CsvRow& header = rows.front();
    for (std::size_t i = 0; i < header.Cells.size(); ++i) {
        const std::string name = Lower(header.Cells[i]);
        int* column = name == "team"         ? &columns.Team
                      : name == "last name"  ? &columns.LastName
                      : name == "first name" ? &columns.FirstName
                      : name == "position"   ? &columns.Position
                      : name == "record"     ? &columns.Record
                                             : nullptr;
        // The first column with a name wins, and later duplicates are ignored.
        if (column && *column < 0)
            *column = static_cast<int>(i);
    }
    const std::string at = "Row " + std::to_string(header.Number) + ": ";
    if (columns.Team < 0)
        return Error{"", at + "the header names no Team column: " + notTeams};
    const bool byNames = columns.LastName >= 0 || columns.FirstName >= 0;
    if (columns.Record < 0 && !byNames)
        return Error{"", at +
                             "the header names neither a Record column nor Last Name and "
                             "First Name: " +
                             notTeams};

    // The records of each row's names, for the rows whose Record no longer holds them.
    const auto namesOf = [&](std::string_view last, std::string_view first,
                             std::string_view position) {
        // Position is left out on both the pool's side and the row's side when the file has no
        // Position column, so names alone must match then.
        return std::string(last) + '\n' + std::string(first) + '\n' +
               (columns.Position >= 0 ? std::string(position) : std::string());
    };
    std::unordered_map<std::string, std::vector<int>> recordsOf;
    for (std::size_t k = 0; k < table.size(); ++k)
        if (table[k].Occupied())
            recordsOf[namesOf(table[k].LastName.Text(), table[k].FirstName.Text(),
                              table[k].Position.Text())]
                .push_back(static_cast<int>(k) + 1);
    // Indexed by record number from 1, so slot 0 is unused. It stops two rows with the same names
    // from resolving to one record through the name lookup.
    std::vector<bool> taken(table.size() + 1, false);

    NewTeammates read;
    std::map<int, std::vector<int>> teams;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        const std::string here = "Row " + std::to_string(row.Number) + ": ";
        const std::string teamCell = Cell(row, columns.Team);
        const std::optional<int> team = Number(teamCell);
        if (!team)
            return Error{"", here + "the team " + QuotedName(teamCell) +
                                 " is no whole number from 1: " + notTeams};
        const std::string last = Cell(row, columns.LastName);
        const std::string first = Cell(row, columns.FirstName);
        const std::string position = Cell(row, columns.Position);
        const std::string key = namesOf(last, first, position);
        int record = 0;
        if (const auto number = Number(Cell(row, columns.Record));
            number && static_cast<std::size_t>(*number) <= table.size()) {
            const ProfileRecord& there = table[*number - 1];
            // Without name columns there is nothing to compare, and any occupied record in range
            // is accepted.
            if (there.Occupied() &&
                (!byNames || namesOf(there.LastName.Text(), there.FirstName.Text(),
                                     there.Position.Text()) == key))
                record = *number;
        }
        // The name lookup runs only when the Record cell is out of range, empty, names an empty
        // record or holds other names.
        if (record == 0 && byNames)
            if (const auto found = recordsOf.find(key); found != recordsOf.end())
                for (const int k : found->second)
                    if (!taken[k]) {
                        record = k;
                        break;
                    }
        if (record == 0) {
            read.Notes.push_back(here + Who(last, first, position, Cell(row, columns.Record)) +
                                 " is no longer in the pool; left out.");
            continue;
        }
        taken[record] = true;
        std::vector<int>& members = teams[*team];
        // A record listed twice in one team is counted once.
        if (std::find(members.begin(), members.end(), record) == members.end())
            members.push_back(record);
    }
    for (auto& [team, members] : teams)
        if (members.size() >= 2)
            read.Rules.push_back({RuleKind::Apart, std::move(members)});
    return read;
}

} // namespace

Result<NewTeammates> ApartFromTeamsCsv(std::string_view bytes,
                                       std::span<const ProfileRecord> table) {
    auto rows = ParseCsvRows(bytes);
    if (!rows)
        return rows.error();
    return FromRows(*rows, table);
}

Result<NewTeammates> ReadApartFromTeams(const std::string& path,
                                        std::span<const ProfileRecord> table) {
    auto rows = ReadCsvRows(path);
    if (!rows)
        return rows.error();
    if (!*rows) {
        // Setting ENOENT lets SystemError report the file as missing, since ReadCsvRows treats a
        // missing file as no rows rather than an error.
        errno = ENOENT;
        return SystemError(path);
    }
    auto read = FromRows(**rows, table);
    if (!read)
        return Error{path, read.error().reason};
    return read;
}

} // namespace qc
