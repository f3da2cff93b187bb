#pragma once

#include "pool/Result.h"
#include "simulator/GainChart.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace qc::cli {

// Exit statuses of the tool.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;   // a file operation failed: an output not written,
                                       // a graft source not read or not appended
inline constexpr int ExitBadInput = 2; // refused input; nothing was written

extern const char* const Usage;

// Runs the tool on its arguments (without the program name): the same core calls a user
// makes at the main window, then what the command prints (a listing, a simulation's
// report, or what a graft added) on `out`. Messages go to `err`, and with `showProgress`
// (for a terminal that someone watches) the progress of a long run too.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        bool showProgress = false);

// Saves simulate's --chart: a picture needs a toolkit the core does without, so the
// program that has one installs it here. Without one, --chart fails as a file it could
// not write.
using ChartWriter = std::function<Status(const GainChart& chart, const std::string& path)>;
void SetChartWriter(ChartWriter writer);

} // namespace qc::cli
