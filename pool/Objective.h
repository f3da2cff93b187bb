#pragma once

#include <array>
#include <string>
#include <string_view>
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

// What the next recommendation is to produce: a snapshot of the objective dialog as it
// stood when OK was last accepted, plus the structure derived from it.
struct Objective {
    bool OnePerson = true;
    bool Single = false;
    std::string OneTeamOf;
    bool Multiple = false;
    bool Everyone = true;
    bool ByAmountTeams = true;
    std::string AmountTeamsDesired;
    bool ByPeoplePerTeam = false;
    std::string PeoplePerTeam;
    bool Some = false;
    std::string SomeAmountTeamsDesired;
    std::string SomePeoplePerTeam;
    std::array<std::string, StructureListCount> StructureSlots; // empty means "NONE"
    ObjectiveControls ControlEnabled;
    std::vector<std::string> Structure; // trimmed position names, in slot order

    bool operator==(const Objective&) const = default;
};

// The value of a number box's leading digits; 0 when it has none.
int NumberOf(std::string_view text);

} // namespace qc
