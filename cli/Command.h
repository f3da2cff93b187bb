#pragma once

#include "cli/Outcome.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace qc::cli {

// Runs the tool on its arguments (without the program name): the same core calls a user
// makes at the main window, then what the command prints (a listing, a simulation's
// report, or what a graft added) on `out`. Messages go to `err`, and with `showProgress`
// (for a terminal that someone watches) the progress of a long run too.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        bool showProgress = false);

} // namespace qc::cli
