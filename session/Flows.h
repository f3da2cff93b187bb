#pragma once

#include "editors/ProfileEditor.h"
#include "improve/Improve.h"
#include "pool/Result.h"
#include "rules/Conflicts.h"
#include "session/Primary.h"
#include "setup/ObjectiveRules.h"
#include "simulator/Simulation.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// The commands that span subsystems. Each leaves Primary as the main window is to show
// it; a returned error is a message for the user (a file failure names the file and the
// reason).

// Reads the pool file again: the ProfileTable with the file's stamp, an unchecked
// Available list, an empty grid with nobody in play, the team commands off, then the
// attribute set and the position list, then the rules (ReadRules). Followers of the pool
// are told of the first two. A pool file that changes while it is read is refused with
// nothing changed; a failure of the attributes or the rules is returned with the pool
// read (the attributes' first).
Status Refresh(Primary& p);
// Refresh but for the rules, which stay as they were: for a caller that takes its rules
// from elsewhere (FormTeams).
Status RefreshPool(Primary& p);
// Refresh as a command for an editor that changed the pool file.
std::function<Status()> PoolReloader(Primary& p);

// Refresh from no teams at all, as a command starts that works on the pool alone (the
// command line's): one team of one with its single place empty, nobody in play, then the
// pool read again by `read`: as Refresh reads it, rules included, or as RefreshPool does
// where the caller chooses the rules itself. What only the main window shows (the results
// box, the team list, the objective's caption) is left as it was.
Status ReadPoolAfresh(Primary& p, Status (*read)(Primary&) = Refresh);
// Reads the open pool's rules file (RulesPath) into p.Rules, its people named by the pool
// as read: no file is no rules. A file that is refused leaves no rules in force and
// p.Rules.Unreadable set (Recommend refuses while it is), and is returned, naming the file
// and the row; the file is left as it is.
Status ReadRules(Primary& p);

// Refresh after this program appended people to the pool file (graft, import), still
// holding its lock, where the pool was the one last read until the append: an append moves
// no record number, so the rules stay as they were, and the rules file is written again
// first where it would now name someone otherwise (a newcomer shares a label it names
// someone by). A failure to write it is returned, as the rules' reading is, with the pool
// read.
Status RefreshAfterAppend(Primary& p);

// Carries the rules along a profile editor's save or delete (ProfileEditor's follower):
// after a delete the person leaves every rule and later record numbers move down
// (RulesWithout); after a save or a delete, the rules file is written again where it
// would now name someone otherwise (a new label, a label now shared, a record number
// moved). The notice tells what a delete took the person out of. Unreadable rules are
// left alone, to be told by the reading that follows. The failure to write the file says
// "its rules could not be written to" the file.
ProfileChangeFollower RulesFollower(Primary& p);

// Empties the grid and the participants and rebuilds the list.
Status Reset(Primary& p);

// OK of the objective dialog: refuses as CheckObjective does, leaving everything
// unchanged. Otherwise stores the objective, empties the teams, rebuilds the list and
// clears the form's modified flag; a failure to re-read the pool is then returned with
// the objective already accepted.
Status AcceptObjective(Primary& p, ObjectiveForm& form);
// The same for an objective stated outright, as the command line states it; the rules stay
// as they are (RefreshPool), as the command line chooses its own (FormTeams).
Status AcceptObjective(Primary& p, const Objective& objective);

// The recommendation: recomputes the team shape from the objective and the checked
// count, takes the checked people as the pool was read in Available-list order, adds
// them to the participants and places them (see PlaceCandidates) under the rules of
// p.Rules. Placed people leave the Available list; the averages scored with are kept for
// the simulator; whom a rule left without a place is in p.Rules.LeftOut (LeftOutMessage).
// A grid smaller than the recomputed shape grows to it, keeping everyone placed. Refused
// with nothing changed: a shape beyond the grid's limit, a pool file changed since it was
// read or that cannot be looked at (with the file and the reason), rules that could not
// be read (p.Rules.Unreadable), and rules that cannot all be met with the people placed
// (RecommendConflicts; the message names each conflict with its people). Nothing
// checked: nothing happens.
Status Recommend(Primary& p);

// The conflicts of the rules that stop Recommend as things stand: the shape the checked
// people give, the people placed in its teams and the checked people (FindConflicts).
std::vector<RuleConflict> RecommendConflicts(const Primary& p);

// What the main window tells after a recommendation that left people out for a rule
// (p.Rules.LeftOut); empty when it left nobody out so.
std::string LeftOutMessage(const Primary& p);

// What the simulator plays out, copied from the program's state when its window opens:
// the grid and its shape, the people in play, the attributes and positions, and the
// averages of the last recommendation (built as the recommendation builds them when there
// has been none since the pool was read).
SimulationInput SimulationInputOf(const Primary& p);
// Of that, what scoring reads: the attributes, the positions and the averages, with no
// teams and nobody in play.
SimulationInput ScoringOf(const Primary& p);
// The people in play, as the simulator takes them, where they are.
std::vector<const ProfileRecord*> PeopleInPlay(const Primary& p);

// The record number of each person in play (PeopleInPlay, in its order): those placed as
// the rules name the teams' people (MembersOf), matched to the people in play as the
// improvement matches them (TwinMatch); the others from the Available list, where those
// in play but not placed are checked. 0 for someone neither gives.
std::vector<int> RecordsInPlay(const Primary& p);
// The open pool's rules as Improve Teams keeps them, for the teams as they stand
// (SimulationInputOf): the rules, the people in play by record, and whom the last
// recommendation left out for a rule. Nothing where the pool has no rules.
ImproveRules ImproveRulesOf(const Primary& p);

// Improve Teams: the recommendation's people swapped between teams to raise their
// expected simulator points (see ImproveTeams in the simulator), within the limits and
// under the open pool's rules (ImproveRulesOf), and the results box rewritten. The window
// runs the same steps with the middle one on a worker thread: the snapshot and the rules,
// the improvement of the snapshot, then TakeTeams.
Improvement ImproveTeams(Primary& p, const ImproveLimits& limits = {});
// The grid an improvement of SimulationInputOf(p) or the team board left, with the results
// box rewritten: the same places, some with other people in play or none. Those who left
// the places come back to the Available list, checked; those who came in leave it, and
// whoever of them a rule had kept out (p.Rules.LeftOut) is out no more.
void TakeTeams(Primary& p, const TeamGrid& teams);

// Before the simulator, the exports and the print-out of the teams: when the pool file is
// no longer the one the teams were formed from (another program changed it), reads the
// pool again, which empties the teams and the results box, and refuses saying so, with
// `outcome` telling what was not done. The teams name people who may have left the file.
Status RefuseIfPoolReplaced(Primary& p, std::string_view outcome);

// Export Teams: the team listing of the grid, with the rules in force after the teams
// (StatedRulesOf), written to `target`, replaced whole or on failure left as it was. The
// pool's own files are refused as targets.
Status ExportTeams(const Primary& p, const std::string& target);

} // namespace qc
