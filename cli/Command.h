#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace qc::cli {

// Exit statuses of the tool.
inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;   // the teams could not be written out
inline constexpr int ExitBadInput = 2; // refused input; nothing was written

extern const char* const Usage;

// Runs the tool on its arguments (without the program name): the same core calls a user
// makes at the main window, then the team listing on `out`. Messages go to `err`.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace qc::cli
