#pragma once

#include <string>

namespace qc {

inline constexpr const char* BestEmployeeDescription =
    "To determine the best employee possible, based on my custom requirements";

// What the main window shows, kept by the core so that every rule about it is tested
// without a display. The window renders it after each action it forwards.
struct MainControls {
    bool Calculate = false;       // cmdCalculate and the "Calculate" menu entry
    bool TeamForSelected = false; // cboTeamForSelected
    bool Place = false;           // cmdPlace
    bool SelectAll = false;       // cmdSelectAll
    bool ClearAll = true;         // cmdClearAll
    bool SelectAllIsDefault = true;
    bool TeamOutput = false; // cmdPrint, cmdExport, and Print/Export > Teams
    bool Simulator = false;  // cmdSimulator and the "&Simulator" menu

    std::string IncludeCaption = "Available (0 Selected)"; // fraInclude
    std::string Results;                                   // txtResults
    std::string ObjectiveText = BestEmployeeDescription;   // lblObjective
    int TeamChoices = 1;  // cboTeamForSelected holds "1" .. TeamChoices
    int TeamSelected = 0; // index of the chosen team in cboTeamForSelected

    bool operator==(const MainControls&) const = default;
};

} // namespace qc
