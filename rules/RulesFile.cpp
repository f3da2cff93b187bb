/*
 * Reads and writes a pool's rules file. Reading turns bytes or a file into CSV rows. RulesOfRows
 * then checks the first row and passes each rule row to RuleOfRow, which resolves each person
 * through PersonNames::Find. The first refusal ends the read. Writing checks every rule, builds
 * the bytes with RulesCsv, and replaces the file under its lock.
 */
#include "rules/RulesFile.h"

#include "pool/AtomicFile.h"
#include "pool/FileIo.h"
#include "pool/PoolLock.h"
#include "rules/CsvRows.h"

#include <unordered_set>

namespace qc {
namespace {

bool IsWord(std::string_view cell, std::string_view word) {
    if (cell.size() != word.size())
        return false;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        // Only the cell's ASCII capitals are lowered, so `word` must be in lower case, as
        // RulesHeaderRule is.
        const char c = cell[i] >= 'A' && cell[i] <= 'Z' ? static_cast<char>(cell[i] + 32) : cell[i];
        if (c != word[i])
            return false;
    }
    return true;
}

std::string Quoted(std::string_view text) {
    return QuotedName(text);
}

Result<Rule> RuleOfRow(const CsvRow& row, const PersonNames& names) {
    const std::string at = "Row " + std::to_string(row.Number) + ": ";
    const std::optional<RuleKind> kind = KindOfWord(row.Cells.front());
    // The empty check comes before the kind check so that an empty first cell gets its own message
    // rather than a quoted empty name.
    if (row.Cells.front().empty())
        return Error{"", at + "the first cell, which says the kind of rule (together or "
                              "apart), is empty"};
    if (!kind)
        return Error{"", at + Quoted(row.Cells.front()) +
                             " is no kind of rule: a row starts with together or apart"};
    Rule rule{*kind, {}};
    std::unordered_set<int> seen;
    for (std::size_t i = 1; i < row.Cells.size(); ++i) {
        const std::string& cell = row.Cells[i];
        if (cell.empty())
            continue;
        auto found = names.Find(cell);
        if (!found)
            return Error{"", at + found.error().reason};
        // Duplicates are found by record, so "#3" and record 3's own label in one row count as the
        // same person twice.
        if (!seen.insert(*found).second)
            return Error{"", at + Quoted(cell) + " is named twice in one rule"};
        rule.People.push_back(*found);
    }
    // A row with one person lands here, as does a row of empty cells only. For example,
    // together,"Lee, Ann",, is refused as naming "Lee, Ann" alone.
    if (rule.People.size() < 2)
        return Error{"", at + "a rule to keep people " + KindWord(*kind) +
                             " needs two people or more, and this one names " +
                             (rule.People.empty()
                                  ? std::string("nobody")
                                  : QuotedName(names.NameOf(rule.People.front())) + " alone")};
    return rule;
}

Result<RuleSet> RulesOfRows(const std::vector<CsvRow>& rows, const PersonNames& names) {
    RuleSet rules;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        // Only the first row may be the header, and only its first cell is compared.
        if (r == 0 && IsWord(row.Cells.front(), RulesHeaderRule))
            continue;
        // A first row that starts with neither the header nor a kind is refused as another kind of
        // file. A bad kind in a later row is refused by RuleOfRow.
        if (r == 0 && !KindOfWord(row.Cells.front()))
            return Error{"", "Row " + std::to_string(row.Number) + ": " +
                                 Quoted(row.Cells.front()) +
                                 " starts no rules file, whose first row is the header \"" +
                                 RulesHeaderRule + "," + RulesHeaderPeople +
                                 "\" or a rule (together or apart, then the people): is this "
                                 "a file of another kind?"};
        auto rule = RuleOfRow(row, names);
        if (!rule)
            return rule.error();
        rules.push_back(std::move(*rule));
    }
    return rules;
}

} // namespace

Result<RuleSet> ParseRules(std::string_view bytes, const PersonNames& names) {
    auto rows = ParseCsvRows(bytes);
    if (!rows)
        return rows.error();
    return RulesOfRows(*rows, names);
}

Result<RuleSet> ReadRulesFile(const std::string& path, const PersonNames& names) {
    auto rows = ReadCsvRows(path);
    if (!rows)
        return rows.error();
    if (!*rows)
        return RuleSet{};
    auto rules = RulesOfRows(**rows, names);
    if (!rules)
        return Error{path, rules.error().reason};
    return rules;
}

std::string RulesCsv(const RuleSet& rules, const PersonNames& names) {
    std::string out(CsvUtf8Bom);
    AppendCsvRow(out, {RulesHeaderRule, RulesHeaderPeople});
    for (const Rule& rule : rules) {
        std::vector<std::string> cells{KindWord(rule.Kind)};
        // NameOf writes "#N" for anyone without an own label, so Find reads each cell back to the
        // same record.
        for (const int record : rule.People)
            cells.push_back(names.NameOf(record));
        AppendCsvRow(out, cells);
    }
    return out;
}

Status WriteRulesFile(const std::string& path, const RuleSet& rules, const PersonNames& names) {
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (Status checked = CheckRule(rules[i], names); !checked)
            return Error{path, "rule " + std::to_string(i + 1) + ": " + checked.error().reason};
    // The rules are checked and the bytes built before the lock is taken, so the lock covers only
    // the name check and the replacement.
    const std::string bytes = RulesCsv(rules, names);
    auto lock = LockToWrite(path);
    if (!lock)
        return lock.error();
    if (Status single = CheckSingleName(path); !single)
        return single;
    return ReplaceFile(path, "TempRules", [&](int fd, const std::string& tempPath) {
        return WriteAll(fd, bytes.data(), bytes.size(), tempPath);
    });
}

} // namespace qc
