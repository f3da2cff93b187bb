#pragma once

#include "pool/Result.h"
#include "teamset/TeamSet.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace qc {

// The team set file, extension ".qct": UTF-8 text without a byte-order mark, one fact a
// line, LF after each line, every line but the first a key and its fields separated by
// commas (quoting as Fields.h tells: a field with a comma, a quote, a backslash, a control
// character or a space at either end is quoted). The lines stand in this order:
//
//     Quorumcraft team set 1
//     saved,2026-03-14T09:30:00Z
//     pool,/home/ann/Pools/Sales.qcp
//     pool records,412
//     objective,teams
//     one team of,0
//     placing,everyone
//     everyone by,amount of teams
//     amount of teams,2
//     people per team,0
//     strategic amount of teams,0
//     strategic people per team,0
//     structure slots,Clerk,,,,,,,,,,,
//     structure,Clerk
//     enabled,optEveryone,optAmountTeamsDesired,txtAmountTeamsDesired0,cboPosition0
//     aim,balanced
//     teams,2,4
//     grid,2,4
//     placed,1,1,by hand,7,9f3a0c1e22b4d5e6,"Lee, Ann (Clerk)"
//     placed,1,2,recommended,12,04c2e1aa5b7d9f30,"Kim, Bo"
//     not placed,15,61d0f3b2a9c8e741,"Sun, Li"
//     rule,together,"Lee, Ann (Clerk)","Kim, Bo"
//     end,people,3,rules,1
//
// The first line names the format and its version. "saved" is the time of saving in UTC.
// "pool" is the pool file as it was open, "pool records" the records it held then (an
// empty pool reads as one blank record). The objective follows as the objective dialog
// stood when OK was last accepted: its kind ("employee", "team" or "teams", as the command
// line's --objective names them), every number box (0 to 999; an empty box is 0), the two
// choices under "teams" ("everyone" or "strategically"; "amount of teams" or "people per
// team"), the twelve structure lists (empty for NONE), the structure they give (at most
// twelve positions), and the dialog's controls that were enabled, by name. "aim" is what
// Improve Teams aims at, "balanced" or "total". "teams" is the shape (teams, and places a
// team), "grid" the places held, which cover the shape.
//
// Then everyone in play, a line each in the order they came into play (the simulator's
// baseline draws them in this order): "placed" with the team and the place in it (from 1),
// "by hand" or "recommended", or "not placed" for someone included whom the teams left
// out; then the record number, its hash (RecordHash.h) and the label the Available list
// showed. An empty place has no line. Then one line a rule in force, as a row of the rules
// file: "together" or "apart", then its people as the rules file names them (their own
// label, else "#N"). The last line counts the people and the rules, so that a file cut
// short anywhere is told from a whole one.
//
// Reading refuses, naming the line and why, whatever it does not know: another first
// line, a newer version, a line missing, out of its order or of another kind, a field
// too many or too few, a word or a number it does not take (each number has its range:
// a record within the pool's records, a place within the grid), a place or a record
// named twice, a rule of fewer than two people or with someone twice, a count at the end
// that does not match, anything after the end, a byte that is not UTF-8, a NUL byte, a
// file past its bound. It takes a byte-order mark, CR LF line ends and hash digits in
// upper case, which an editor may leave.

inline constexpr std::string_view TeamSetExtension = ".qct";
inline constexpr int TeamSetVersion = 1;
// A set of everyone in the largest pool takes some 10 MB; anything past this is no set.
inline constexpr std::size_t TeamSetMaxFileBytes = 64u << 20;

// The file's text for the set.
std::string TeamSetText(const TeamSet& set);

// The set the text holds. A refusal's reason begins with the line ("line 12: ...") and
// names no file.
Result<TeamSet> ParseTeamSet(std::string_view text);

// The set of the file at `path`; a refusal names the file and the line. Only a regular
// file is read.
Result<TeamSet> ReadTeamSet(const std::string& path);

// Writes the set to `path` as the pool is written: into a temporary file that then
// replaces the file whole (ReplaceFile), so that no reader ever meets half a set. Refused
// with nothing written: the set's own pool file or one of its files beside it
// (CheckOutputTarget), and a set whose text the reader would refuse (which TeamSetOf never
// makes), naming the fault.
Status WriteTeamSet(const std::string& path, const TeamSet& set);

} // namespace qc
