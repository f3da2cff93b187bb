/*
 * Turns a completed run into tab-separated rows: a heading, then for each team its occupied
 * members with points, the shared baseline and the member's gain, then a team-average row when a
 * team has more than one slot, and lastly an all-teams row when there are several teams of several
 * slots. Every row goes through Row, and the averages are read from GainChartOf rather than worked
 * out again here.
 */
#include "simulator/ReportTable.h"

#include "pool/TeamState.h"
#include "simulator/GainChart.h"

#include <algorithm>

namespace qc {
namespace {

// Tabs, carriage returns and line feeds become spaces so that a cell cannot split its row or spill
// into the next one; every other character is kept.
std::string Cell(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\t' || c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::string Row(const std::string& name, const std::string& points, const std::string& baseline,
                const std::string& gain) {
    // Only the name passes through Cell; the points, baseline and gain texts are joined as given.
    return Cell(name) + '\t' + points + '\t' + baseline + '\t' + gain + '\n';
}

} // namespace

std::string SimulationReportTable(const SimulationInput& input, const SimulationResult& result) {
    const TeamPlaces places(input.Teams);
    // A run with no baseline average shows 0 in every baseline cell.
    const std::string baseline = std::to_string(result.BaselineAverage.value_or(0));
    std::string table = Row("Last Name, First Name (Position)", "Quorumcraft Points",
                            "Baseline Points", "Gains/Loss for Your Recommendation");
    // The averages are the ones the report and the chart state, gathered once there.
    const GainChart gains = GainChartOf(input, result);
    for (int t = 0; t < places.Teams(); ++t) {
        for (int s = 0; s < places.Slots(); ++s)
            if (places.Occupied(t, s))
                table +=
                    Row(PersonLabel(places.At(t, s)), std::to_string(result.MemberPoints[t][s]),
                        baseline, GainText(MemberGain(result, t, s)) + "%");
        // The averages the report states, and only those: a team of one has none.
        if (places.Slots() > 1) {
            const std::string team =
                places.Teams() > 1 ? "Team " + std::to_string(t + 1) : std::string("This Team");
            table += Row("Average Gains/Loss for " + team, "", "",
                         GainText(gains.Teams[t].Average) + "%");
        }
    }
    if (places.Teams() > 1 && places.Slots() > 1)
        table +=
            Row("Average Gains/Loss for All Your Teams", "", "", GainText(gains.Average) + "%");
    return table;
}

} // namespace qc
