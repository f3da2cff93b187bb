#pragma once

#include "pool/Result.h"
#include "rules/PersonNames.h"
#include "rules/Rules.h"

#include <string>
#include <string_view>

namespace qc {

// The rules file of a pool lies beside it, named after it (RulesPath in pool/AttributeSet.h:
// Sales.qcp has Sales.rules.csv). It is UTF-8 CSV, written with a byte-order mark so that a
// spreadsheet reads it as such:
//
//     rule,people
//     together,"Lee, Ann","Kim, Bo"
//     apart,"Lee, Ann",#7,"Sun, Li (Clerk)"
//
// The header row tells the file from the CSV files of other kinds that lie beside a pool
// (people, teams); after it, one rule a row: its kind, "together" or "apart", then one
// person a cell, named as PersonNames names them (their own label, else #N).
//
// Reading takes what a spreadsheet makes of the file (see CsvRows.h: a separator of its
// language, quoting, line ends) and is tolerant where that is safe: the header may be
// missing (a first row of rules is a rule), words in any letter case, empty cells (a
// spreadsheet pads short rows) and blank rows are passed over. Everything else is refused,
// naming the row, before anything is taken: a first row that is neither the header nor a
// rule (another program's file), a kind that is neither word, a row of fewer than two
// people, a person twice in a row, a name no one has, a label several people share, a #N
// the pool does not hold, and whatever is no text (see CsvRows.h).

// The header row's cells.
inline constexpr const char* RulesHeaderRule = "rule";
inline constexpr const char* RulesHeaderPeople = "people";

// The rules the bytes hold, their people found in `names`. A refusal's reason begins with
// the row ("Row 3: ...") and names no file.
Result<RuleSet> ParseRules(std::string_view bytes, const PersonNames& names);

// The rules of the file at `path`: none when there is no file. A refusal names the file
// and the row; the file is never written to.
Result<RuleSet> ReadRulesFile(const std::string& path, const PersonNames& names);

// The file's bytes for the rules: the byte-order mark, the header, one row a rule, CR LF
// after each row, every person named by `names`. Reading them back with the same names
// gives the same rules.
std::string RulesCsv(const RuleSet& rules, const PersonNames& names);

// Writes the rules to `path` as a pool file is written: under the file's lock
// (LockToWrite, pool/PoolLock.h), which a thread that holds it may take again, into a
// temporary file that then replaces the file whole (ReplaceFile); a file with a second
// name is refused (CheckSingleName). A rule that CheckRule refuses is refused with
// nothing written, naming the file and the rule's place ("rule 3: ...").
Status WriteRulesFile(const std::string& path, const RuleSet& rules, const PersonNames& names);

} // namespace qc
