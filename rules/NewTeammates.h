#pragma once

#include "pool/Records.h"
#include "pool/Result.h"
#include "rules/Rules.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// New teammates: everyone who shared a team in an earlier set of teams kept apart, so
// that the next round gives each person new colleagues. The earlier teams come from a
// teams CSV as Export Teams as CSV and `recommend --csv` write it (TeamsCsv in
// csv/PeopleCsv.h): a header row naming the columns Team, Slot, Last Name, First Name,
// Position and Record (in any order and letter case; Slot is not needed), then a row per
// placed person. A person is the record the Record column names while that record still
// holds the row's names; where it does not (the pool changed since: a delete renumbered
// it, the cell is empty), the first record with the row's names that no other row took.
struct NewTeammates {
    // One rule to keep apart per earlier team of which two people or more are in the pool,
    // in the order of the teams' numbers.
    RuleSet Rules;
    // What was left out, a sentence each: "Row 5: Lee, Ann (Clerk) is no longer in the
    // pool; left out."
    std::vector<std::string> Notes;
};

// The rules of the bytes of a teams CSV, its people found in the pool's `table`. Refused,
// naming why (and the row): what CsvRows refuses, a file whose first row names no Team
// column, or neither a Record column nor the names (another kind of file), and a team that
// is not a whole number from 1.
Result<NewTeammates> ApartFromTeamsCsv(std::string_view bytes,
                                       std::span<const ProfileRecord> table);
// The same of the file at `path`, which must be there; a refusal names the file.
Result<NewTeammates> ReadApartFromTeams(const std::string& path,
                                        std::span<const ProfileRecord> table);

} // namespace qc
