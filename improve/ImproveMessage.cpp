#include "improve/Improve.h"

#include "simulator/Scores.h"

namespace qc {
namespace {

// A gain as the report shows it, or to a tenth where that is what tells two apart.
std::string GainShown(std::optional<double> gain, bool tenths) {
    if (!gain || tenths)
        return GainTenths(gain);
    return GainText(RoundHalfAway(static_cast<float>(*gain))) + "%";
}

} // namespace

std::string ImprovementMessage(const Improvement& improvement) {
    const std::optional<double>& before = improvement.GainBefore;
    const std::optional<double>& after = improvement.GainAfter;
    const char* how = "";
    switch (improvement.End) {
    case ImproveEnd::Proven:
        how = " These are the best teams possible under the rules.";
        break;
    case ImproveEnd::Searched:
        how = " The search did all its work; better teams may exist.";
        break;
    case ImproveEnd::OutOfTime:
        how = " The time ran out before the search finished; better teams may exist.";
        break;
    case ImproveEnd::Stopped:
        how = " The search was stopped before it finished; better teams may exist.";
        break;
    }
    if (improvement.Moved == 0) {
        if (improvement.Finished())
            return "No swap of people between teams raises the expected gain of " +
                   GainShown(before, false) + "." + how;
        return "No better teams were found; the expected gain stays " + GainShown(before, false) +
               "." + how;
    }
    const bool tenths =
        before && after &&
        RoundHalfAway(static_cast<float>(*before)) == RoundHalfAway(static_cast<float>(*after));
    std::string brought;
    if (improvement.BroughtIn > 0)
        brought = improvement.BroughtIn == 1 ? " One person included but not placed took a place."
                                             : " " + std::to_string(improvement.BroughtIn) +
                                                   " people included but not placed took places.";
    return "Improved the expected gain from " + GainShown(before, tenths) + " to " +
           GainShown(after, tenths) + "." + brought + how;
}

} // namespace qc
