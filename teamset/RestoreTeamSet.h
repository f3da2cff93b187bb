#pragma once

#include "pool/Records.h"
#include "pool/Result.h"
#include "pool/TeamState.h"
#include "rules/Rules.h"
#include "teamset/TeamSet.h"

#include <span>
#include <string>
#include <vector>

namespace qc {

// A team set taken up against the pool as it is now. Nothing is guessed: a person of the
// set is found in the pool
//   - at their record number, where that record has the same hash (the same bytes), or
//     else
//   - at another record of the same hash, where the pool holds exactly as many records of
//     that hash as the set holds people of it: one, but for twins (the pool lost or
//     gained records before them, which renumbers everyone after);
// and is otherwise lost: their place is left empty, they are no longer in play, and the
// message names them. Twins (records equal in every byte) are one person to the program,
// so it does not matter which of their records each takes; where the pool holds more or
// fewer of them than the set, only those at their own numbers are found.
//
// The rules' people: someone of the set, by "#N" or by label, follows that person to where
// they were found (and keeps their number where only their record changed: it is still
// theirs, as the rules file would have it); anyone else is found as the rules file is read
// against the pool (PersonNames::Find), a "#N" only while the pool holds as many records
// as when the set was saved, as any other count may have renumbered them. Whoever cannot
// be found is taken out of the rule, which goes when fewer than two are left, and the
// message says so.

// Why someone of the set is not in the teams now.
enum class LostWhy {
    Gone,    // their record number holds someone else now, or nobody
    Changed, // their record is there under the same label, but its bytes changed
};
struct LostPerson {
    SetPerson Saved;
    LostWhy Why = LostWhy::Gone;
};

// A place of the teams, by the record that sits there now (from 1).
struct RestoredPlace {
    int Team = 0; // from 0
    int Slot = 0;
    int Record = 0;
    bool ByHand = false;
    bool operator==(const RestoredPlace&) const = default;
};

struct RestoredTeamSet {
    int TeamCount = 1;
    int TeamSize = 1;
    int GridTeams = 1;
    int GridSlots = 1;
    std::vector<RestoredPlace> Places;
    // Everyone found, by record number now, in the order they are in play.
    std::vector<int> InPlay;
    // Of them, those included but not placed (the Available list's checked), in that order.
    std::vector<int> NotPlaced;
    std::vector<LostPerson> Lost;
    int Renumbered = 0; // found at another record number, their bytes the same

    RuleSet Rules; // the rules of the set, as far as their people are found
    // A line for each rule that lost someone or went, in words, for the message.
    std::vector<std::string> RuleChanges;

    std::string SavedPoolFile; // the file names, for the message
    std::string PoolFile;
    int SavedRecords = 0;
    int Records = 0;
    bool OtherPoolFile = false; // the pool's file name is not the one saved
    bool NobodyFound = false;   // the set names people and none of them is in this pool
    // The set was made of another pool: whoever opens it here asks first.
    bool OtherPool() const { return OtherPoolFile || NobodyFound; }
};

// The set against the pool at `poolPath` whose records are `table` (the ProfileTable).
RestoredTeamSet RestoreTeamSet(const TeamSet& set, const std::string& poolPath,
                               std::span<const ProfileRecord> table);

// What the user is told, in one text (lines separated by "\n"): another pool, the people
// lost with their places (the first 20 by name, then how many more), those found under
// other numbers, the rules changed. Empty when the set was taken up whole.
std::string RestoreMessage(const RestoredTeamSet& restored);

// The teams as the session holds them: the shape, the grid with each found person's
// record in their place and their mark (Recommended is the inverse of by hand; an empty
// place has none), and everyone found in play, in their order. Refused, with the reason,
// for a shape or a record that the table cannot give (which RestoreTeamSet never makes).
Result<TeamState> TeamStateOf(const RestoredTeamSet& restored,
                              std::span<const ProfileRecord> table);

} // namespace qc
