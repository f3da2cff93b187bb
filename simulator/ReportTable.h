#pragma once

#include "simulator/Simulation.h"

#include <string>

namespace qc {

// The report of a completed run as a table for a spreadsheet: a heading row, then one row
// per member (name, points, baseline, gain) in team-then-slot order, one row per team
// average after its team's members and one for the average over all teams, where the
// report states them. Cells are separated by a tab and rows end in "\n"; empty places are
// left out, and tabs and line breaks within a name become spaces so that a row stays one.
std::string SimulationReportTable(const SimulationInput& input, const SimulationResult& result);

} // namespace qc
