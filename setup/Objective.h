#pragma once

#include <array>
#include <string>
#include <vector>

namespace qc {

inline constexpr int StructureListCount = 12;

// Enabled states of the objective dialog's dependent controls, as they stood when OK
// was last accepted. Index 1 of a number box belongs to the strategic objective.
struct ObjectiveControls {
    bool txtOneTeamOf = false;
    bool optEveryone = false;
    bool optAmountTeamsDesired = false;
    bool txtAmountTeamsDesired0 = false;
    bool optPeoplePerTeam = false;
    bool txtPeoplePerTeam0 = false;
    bool optSome = false;
    bool lblAmountTeamsDesired = false;
    bool txtAmountTeamsDesired1 = false;
    bool lblPeoplePerTeam = false;
    bool txtPeoplePerTeam1 = false;
    std::array<bool, StructureListCount> cboPosition{true};

    bool operator==(const ObjectiveControls&) const = default;
};

// What the next recommendation is to produce, as the objective dialog stood when OK was
// last accepted: the kind, its numbers (read from the boxes once, there), and the structure
// derived from the position lists. A number the boxes left empty is 0.
struct Objective {
    bool OnePerson = true;
    bool Single = false;
    int OneTeamOf = 0;
    bool Multiple = false;
    bool Everyone = true;
    bool ByAmountTeams = true;
    int AmountTeamsDesired = 0;
    bool ByPeoplePerTeam = false;
    int PeoplePerTeam = 0;
    bool Some = false;
    int SomeAmountTeamsDesired = 0;
    int SomePeoplePerTeam = 0;
    std::array<std::string, StructureListCount> StructureSlots; // empty means "NONE"
    ObjectiveControls ControlEnabled;
    std::vector<std::string> Structure; // trimmed position names, in slot order

    bool operator==(const Objective&) const = default;
};

} // namespace qc
