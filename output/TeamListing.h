#pragma once

#include "pool/Result.h"
#include "pool/TeamState.h"

#include <string>
#include <vector>

namespace qc {

// The teams as every listing shows them, before any layout: one entry per team of the
// shape TeamCount x TeamSize, with each slot's person label or "NONE" for an empty slot.
// The results box, the print-out and the export are all laid out from this.
struct TeamsListing {
    bool Headed = false; // more than one team: each is headed "Team N", its members indented
    std::vector<std::vector<std::string>> Teams;
};

TeamsListing ListTeams(const TeamState& teams);

// The results box text: CR LF line breaks, no break after the last line.
std::string ResultsTextOf(const TeamState& teams);

// The print-out and export: the heading, the pool the teams were calculated from, then
// every team with its members, one line each.
std::vector<std::string> TeamListing(const TeamState& teams, const std::string& poolPath);

// Writes the listing as the teams export does: Windows-1252, every line (the last too)
// followed by CR LF. The file is replaced whole or, on failure, left as it was.
Status WriteTeamListing(const std::string& path, const std::vector<std::string>& lines);

} // namespace qc
