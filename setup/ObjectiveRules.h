#pragma once

#include "pool/Objective.h"
#include "pool/Result.h"

#include <array>
#include <string>
#include <vector>

namespace qc {

struct Primary;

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

// Loading: rebuilds the position list, fills the structure lists and copies the objective.
ObjectiveForm LoadObjectiveForm(Primary& p);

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

// The structure timer: how many lists to enable (k), and applying it to the form.
int StructureListsToEnable(const ObjectiveForm& form);
void ApplyStructureTimer(ObjectiveForm& form);

// OK: validates in order, refuses a shape over the grid's limit, then stores the
// objective, the shape and the structure, empties the teams and rebuilds the list. A
// returned error is the message to show; the objective is then unchanged.
Status AcceptObjective(Primary& p, ObjectiveForm& form);

} // namespace qc
