#pragma once

#include "pool/PoolState.h"
#include "pool/Result.h"
#include "pool/TeamState.h"
#include "setup/Objective.h"
#include "setup/SetupState.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

struct TeamShape {
    int TeamCount = 1;
    int TeamSize = 1;
};

// The team shape rule: count and size from the objective and n people included (n >= 1).
// The result is not limited; callers check it against the grid's limit.
TeamShape ShapeFor(const Objective& objective, int n);

// The one-line description of an objective with that shape, for lblObjective.
std::string DescriptionFor(const Objective& objective, TeamShape shape);

// The objective dialog without its widgets: option values, number box texts, structure
// choices and enabled states as the dialog shows them, with the dialog's rules below.
struct ObjectiveForm {
    bool optOnePerson = true;
    bool optSingle = false;
    bool optMultiple = false;
    bool optEveryone = true;
    bool optSome = false;
    bool optAmountTeamsDesired = true;
    bool optPeoplePerTeam = false;
    std::string txtOneTeamOf;
    std::array<std::string, 2> txtAmountTeamsDesired; // index 1: the strategic objective
    std::array<std::string, 2> txtPeoplePerTeam;
    std::vector<std::string> positionChoices;                // every list's items, "NONE" last
    std::array<std::string, StructureListCount> cboPosition; // the text each list shows
    ObjectiveControls enabled;
    bool modified = false;
};

enum class NumberBox { OneTeamOf, AmountTeams0, PeoplePerTeam0, AmountTeams1, PeoplePerTeam1 };

inline constexpr const char* NoneChoice = "NONE";
inline constexpr const char* ObjectiveSavePrompt =
    "The current objective may have been modified.\r\n\r\n"
    "Do you want to save any changes before proceeding?";

// Loading: rebuilds the position list, fills the structure lists and copies the objective.
ObjectiveForm LoadObjectiveForm(PoolState& pool, const Objective& objective);

// The option rules; each sets the modified flag.
void ChooseOnePerson(ObjectiveForm& form);
void ChooseSingle(ObjectiveForm& form);
void ChooseMultiple(ObjectiveForm& form);
void ChooseEveryone(ObjectiveForm& form);
void ChooseAmountTeams(ObjectiveForm& form);
void ChoosePeoplePerTeam(ObjectiveForm& form);
void ChooseSome(ObjectiveForm& form);
void ChoosePosition(ObjectiveForm& form, int list, const std::string& text);

// A key press in a number box: a digit is taken while the box holds fewer than three
// characters, '\b' removes the last one; anything else is discarded. Every key press sets
// the modified flag. Returns whether the box changed.
bool PressKey(ObjectiveForm& form, NumberBox box, char key);
std::string& TextOf(ObjectiveForm& form, NumberBox box);
// For a window that edits the box in place at the caret: whether the typed key may reach
// the box (a digit or '\b'); sets the modified flag either way.
bool NumberKeyTaken(ObjectiveForm& form, char key);
// The box's whole text after such an edit: keeps its first three digits only (a paste
// cannot bring in anything else) and sets the modified flag.
void SetNumberText(ObjectiveForm& form, NumberBox box, std::string_view text);

// How many structure lists an objective offers: one for the best employee, one for each
// member of a team whose size is given, none where the size follows from who is included.
int StructureListsFor(const Objective& objective);
// Whether the kind of objective takes no structure whatever its numbers: every employee
// included placed by amount of teams, where the teams' size follows from how many are
// included. (A kind whose size box is still empty takes none yet, but will.)
bool TakesNoStructure(const Objective& objective);
// What the objective dialog says under its grey lists in that case.
inline constexpr const char* NoStructureNote =
    "No structure applies to this objective: the size of the teams\n"
    "follows from how many employees are included.";
// The structure timer: how many lists to enable (k), and applying it to the form.
int StructureListsToEnable(const ObjectiveForm& form);
void ApplyStructureTimer(ObjectiveForm& form);

// The dialog's options and texts as an objective (structure and enabled states aside).
Objective ObjectiveOf(const ObjectiveForm& form);

// OK's refusals, in order: the three validation messages, then a shape over the grid's
// limit for the people now checked. Changes nothing.
Status CheckObjective(const SetupState& setup, const Objective& objective);
Status CheckObjective(const SetupState& setup, const ObjectiveForm& form);

// OK once CheckObjective has passed: stores the shape, the description, the objective and
// its structure, empties the teams and the participants and clears the modified flag.
// Rebuilding the list is the caller's next step.
// An objective stated outright (the command line's) applies the same way: its structure is
// what its first StructureListsFor slots name.
Status ApplyObjective(TeamState& teams, SetupState& setup, ObjectiveForm& form);
Status ApplyObjective(TeamState& teams, SetupState& setup, Objective objective);

// The save prompt's first step, when the dialog is cancelled or closed: true when the
// question ObjectiveSavePrompt is to be asked (Yes runs OK). Clears the modified flag.
bool TakeSavePrompt(ObjectiveForm& form);
// Yes in that prompt and OK refused: the edits are still not applied, so they stay marked
// and the dialog stays open with them; the next close asks again.
void KeepRefusedEdits(ObjectiveForm& form);

} // namespace qc
