#pragma once

#include "pool/Result.h"
#include "rules/Rules.h"
#include "session/Primary.h"

#include <string>
#include <string_view>
#include <vector>

namespace qc {

// The Rules window's commands on the open pool's rules (p.Rules). Each change is written
// to the pool's rules file at once, as the pool is written (WriteRulesFile: the file's
// lock, a temporary file, the rename), and taken into p.Rules only once it is there: a
// failure leaves the rules and the file as they were, and names the file and the reason.
//
// A change is refused before anything is written where writing would lose something or
// name the wrong people: while the rules file could not be read (p.Rules.Unreadable: the
// file would lose what it holds); when another program changed the pool file since it was
// read (the pool and its rules are read again, RefuseIfPoolReplaced); and when another
// program changed the rules file (the rules are read again). The pool's lock is held from
// those checks to the rename, as the profile editor holds it when it carries the rules
// along a rename or a delete.

// Keep together, or keep apart, the people checked in the Available list, in its order,
// as a new rule at the end. Refused, naming why: fewer than two people checked, or a
// rule of the kind with those people already there (naming it).
Status AddRuleOfChecked(Primary& p, RuleKind kind);

// Takes out the rules at the given indexes of p.Rules.Rules; an index outside is passed
// over, and nothing to take out changes nothing.
Status RemoveRules(Primary& p, const std::vector<int>& indexes);

// What an import or the new teammates added to the rules.
struct RulesAdded {
    int Added = 0;
    // Rules of the same kind and people as one the pool has (in any order), or as one
    // before them in the file: not added twice.
    int AlreadyThere = 0;
    // What was left out, a sentence each (the new teammates': people no longer in the pool).
    std::vector<std::string> Notes;
};

// The rules of a rules file (RulesFile.h) at `path` added after the pool's, its people
// found by the names the pool gives them. A file refused (another program's, a row of one
// person, a name nobody or several people have) adds nothing, naming the file and the row.
Result<RulesAdded> ImportRules(Primary& p, const std::string& path);

// New teammates: a rule to keep apart for each team of an earlier set of teams, read from
// a teams CSV at `path` (ApartFromTeamsCsv), added after the pool's rules.
Result<RulesAdded> AddNewTeammates(Primary& p, const std::string& path);

// What the user is told after an import or the new teammates: "3 rules were added." or
// "No rules were added.", how many were there already, then each note on a line.
std::string RulesAddedMessage(const RulesAdded& added);

// Export Rules: the pool's rules to `target` as their file holds them (RulesCsv), replaced
// whole or on failure left as it was. The pool's own files, its rules file among them,
// are refused as targets, and so are rules that could not be read.
Status ExportRules(const Primary& p, const std::string& target);

// What the Rules window shows, people named as the pool as read names them.
struct RulesPage {
    // The rules in words, in their order (RuleText).
    std::vector<std::string> Rules;
    // Whom a rule added now would bind: "Checked in the Available list: Lee, Ann; Kim,
    // Bo", the first ten named and then how many more, or "Nobody is checked in the
    // Available list."
    std::string Checked;
    // Why the rules could not be read, and what to do; empty when they could.
    std::string Unreadable;
};
RulesPage RulesPageOf(const Primary& p);

} // namespace qc
