#pragma once

#include "pool/Result.h"

#include <string>
#include <vector>

namespace qc {

struct Primary;

// The teams as the print-out and the export show them, one line each: the heading, the
// pool the teams were calculated from, then every team of the grid with its members and
// "NONE" for each empty slot.
std::vector<std::string> TeamListing(const Primary& p);

// Writes the listing as the teams export does: Windows-1252, every line (the last too)
// followed by CR LF. The file is replaced whole or, on failure, left as it was.
Status WriteTeamListing(const std::string& path, const std::vector<std::string>& lines);

} // namespace qc
