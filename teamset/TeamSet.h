#pragma once

#include "pool/Records.h"
#include "pool/Result.h"
#include "pool/TeamState.h"
#include "rules/Rules.h"
#include "setup/Objective.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// A team set: the teams as they stood when the user saved them, with everything needed to
// take them up again on another day: the pool they were formed from, the objective, the
// aim of the improvement, every person in play with their place and mark, the rules in
// force and the time of saving. Its file is TeamSetFile.h; taking it up against the pool
// as it is now, RestoreTeamSet.h.

// What Improve Teams aims at: the weakest team first, or the sum over all teams.
enum class TeamSetAim { Balanced, Total };

// The file's word for an aim, "balanced" or "total", and back (exactly, lower case).
const char* AimWord(TeamSetAim aim);
std::optional<TeamSetAim> AimOfWord(std::string_view word);

// A person of the set, as the pool held them when it was saved. Record number and hash
// together say who they are: a later pool holds the same person where a record has the
// same bytes (see RecordHash.h). The label is for the reader of the file and for the
// messages; it never decides who someone is.
struct SetPerson {
    int Record = 0;         // in the pool file, from 1
    std::uint64_t Hash = 0; // RecordHash of that record
    std::string Label;      // as the Available list shows them (PersonNames::Label)
    bool Placed = false;
    int Team = 0; // from 0, within the grid, when placed
    int Slot = 0;
    bool ByHand = false; // placed by hand (the grid's Recommended is its inverse)

    bool operator==(const SetPerson&) const = default;
};

// A rule with its people named as the rules file names them (PersonNames: their own
// label, else "#N"), so that the set reads as the rules file does.
struct SetRule {
    RuleKind Kind = RuleKind::Together;
    std::vector<std::string> People;

    bool operator==(const SetRule&) const = default;
};

struct TeamSet {
    std::chrono::sys_seconds Saved{}; // UTC, whole seconds
    std::string PoolPath;             // the pool file as it was open
    int PoolRecords = 0;              // how many records its ProfileTable held
    qc::Objective Objective;
    TeamSetAim Aim = TeamSetAim::Balanced;
    int TeamCount = 1; // the shape
    int TeamSize = 1;
    int GridTeams = 1; // the grid, which covers the shape and may be larger
    int GridSlots = 1;
    // Everyone in play, in the order of the ParticipantList, which the simulator's baseline
    // draws from: the placed with their places, the rest included but not placed.
    std::vector<SetPerson> People;
    std::vector<SetRule> Rules;

    bool operator==(const TeamSet&) const = default;
};

// What a set is made of, as the program holds it.
struct TeamSetSource {
    const std::string& PoolPath;
    const ProfileTable& Table; // the pool as read
    const qc::Objective& Objective;
    TeamSetAim Aim;
    const TeamState& Teams;
    // The record numbers of the Available list's items (nobody there is in a team): they
    // tell twins apart, as MembersOf does (rules/TeamMembers.h).
    std::span<const int> Listed;
    const RuleSet& Rules;
    std::chrono::sys_seconds Saved;
};

// The set of the teams as they stand. Everyone in the ParticipantList is in it, in its
// order; a person in the grid but not in play (which no command leaves) follows them.
// Each person is the first record of the table equal to them not yet taken, those in
// `Listed` for the people without a place and never for the placed, so that twins (equal
// records) stay two people with two numbers. An empty place carries no mark. A grid
// smaller than the shape (which no command leaves either) is saved grown to cover it.
// Refused, naming the person: someone placed or in play whom the table does not hold (the
// pool changed since it was read; the caller checks CheckPoolUnchanged first).
Result<TeamSet> TeamSetOf(const TeamSetSource& source);

} // namespace qc
