/*
 * Builds the chart of a completed run from its result: one bar per team of the team grid, labelled
 * by position. Each occupied place counts as a member, and its gain is kept where MemberGain gives
 * one. Also forms the chart title, the note under a team with no bar, and the picture format named
 * by a file's suffix.
 */
#include "simulator/GainChart.h"

#include <algorithm>
#include <cctype>

namespace qc {

GainChart GainChartOf(const SimulationInput& input, const SimulationResult& result) {
    const TeamPlaces places(input.Teams);
    GainChart chart;
    std::vector<int> everyGain;
    for (int t = 0; t < places.Teams(); ++t) {
        TeamGains team{"Team " + std::to_string(t + 1), std::nullopt, {}};
        for (int s = 0; s < places.Slots(); ++s)
            if (places.Occupied(t, s)) {
                ++team.Members;
                if (const std::optional<int> gain = MemberGain(result, t, s))
                    team.MemberGains.push_back(*gain);
            }
        team.Average = MeanGain(team.MemberGains);
        // The overall average pools every member's gain instead of averaging the team averages.
        everyGain.insert(everyGain.end(), team.MemberGains.begin(), team.MemberGains.end());
        chart.Teams.push_back(std::move(team));
    }
    chart.Average = MeanGain(everyGain);
    return chart;
}

std::string TeamNote(const TeamGains& team) {
    if (team.Average)
        return {};
    return team.Members == 0 ? "nobody" : "INFINITE";
}

std::string GainChartTitle(const GainChart& chart) {
    const char* teams = chart.Teams.size() == 1 ? "your team" : "all your teams";
    const std::string average = GainText(chart.Average);
    // The percent sign follows only a real number.
    return std::string("Average gain for ") + teams + ": " + average + (chart.Average ? "%" : "");
}

std::optional<ChartFormat> ChartFormatOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // Only a dot after the last slash marks a suffix: "out/chart.PNG" gives Png, while
    // "v1.2/chart" gives none.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    std::string suffix(path.substr(dot + 1));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (suffix == "png")
        return ChartFormat::Png;
    if (suffix == "svg")
        return ChartFormat::Svg;
    return std::nullopt;
}

} // namespace qc
