#pragma once

#include "simulator/Simulation.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// One team of the chart: its bar and the points over it.
struct TeamGains {
    std::string Label;            // "Team 1", "Team 2", ... in team order
    std::optional<int> Average;   // the report's team average; none where it says INFINITE
    std::vector<int> MemberGains; // in slot order, members whose gain is INFINITE left out
    int Members = 0;              // the people placed in the team, INFINITE or not

    friend bool operator==(const TeamGains&, const TeamGains&) = default;
};

// What a team's label adds under its name where the team has no bar: "nobody" for a team
// nobody was placed in, "INFINITE" for one whose members' gains cannot be stated, so that
// neither is taken for a team that gained nothing; empty for a team with a bar.
std::string TeamNote(const TeamGains& team);

// The numbers of a completed run's report, as the gain chart draws them.
struct GainChart {
    std::vector<TeamGains> Teams;
    // The report's average over all teams (for a single team, that team's average).
    std::optional<int> Average;

    friend bool operator==(const GainChart&, const GainChart&) = default;
};

GainChart GainChartOf(const SimulationInput& input, const SimulationResult& result);

// "Average gain for all your teams: +12%", "INFINITE" in place of a number when there is
// none; "your team" when there is one.
std::string GainChartTitle(const GainChart& chart);

// The picture formats a chart is saved in, told apart by the file's suffix (in any case).
enum class ChartFormat { Png, Svg };
std::optional<ChartFormat> ChartFormatOf(std::string_view path);
// Why a file whose suffix is neither is refused.
inline constexpr const char* ChartSuffixRule =
    "a chart is saved as a PNG (.png) or SVG (.svg) image";

} // namespace qc
