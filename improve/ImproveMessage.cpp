/*
 * Turns an improvement's result into one report: a sentence on the gain, or that nothing moved,
 * then who was brought in, what became of the rules between people, and how the search ended.
 * Gains are shown as the report rounds them, except where the before and after gains round alike,
 * when both are shown to a tenth so the change stays visible.
 */
#include "improve/Improve.h"

#include "simulator/Scores.h"

namespace qc {
namespace {

// A gain as the report shows it, or to a tenth where that is what tells two apart.
std::string GainShown(std::optional<double> gain, bool tenths) {
    // A missing gain and any gain wanted to a tenth are both left to GainTenths; otherwise the
    // gain is rounded half away from zero and shown with a percent sign.
    if (!gain || tenths)
        return GainTenths(gain);
    return GainText(RoundHalfAway(static_cast<float>(*gain))) + "%";
}

// "1 rule" or "3 rules".
std::string Rules(int count) {
    return std::to_string(count) + (count == 1 ? " rule" : " rules");
}

// What became of the rules between people the teams broke; empty where they broke none.
std::string BrokenText(const Improvement& improvement) {
    const int before = improvement.BrokenBefore;
    const int after = improvement.BrokenAfter;
    // The rules sentence appears only where the teams broke a rule before or break one after.
    if (before == 0 && after == 0)
        return {};
    if (after < before)
        return " The teams broke " + Rules(before) + " between people; " +
               (after == 0 ? std::string("now they break none.")
                           : "now they break " + std::to_string(after) + ".");
    // Reached whenever the count did not fall, for instance 2 before and 2 after, which reads "The
    // teams still break 2 rules between people, which no allowed moves mend."
    return " The teams still break " + Rules(after) + " between people, which no allowed " +
           (after == 1 ? "move mends." : "moves mend.");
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
    // Only a finished search, Proven or Searched, has its ending replaced by the rules sentence; a
    // search cut short keeps saying why it stopped.
    if (improvement.NoTeamsMeetRules && improvement.Finished())
        how = " No teams meet every rule between people, so none are the best possible under "
              "the rules.";
    const std::string broken = BrokenText(improvement);
    // With nobody moved, only the starting gain is shown: a finished search claims no swap raises
    // it, while a cut one claims only that none was found.
    if (improvement.Moved == 0) {
        if (improvement.Finished())
            return "No swap of people between teams raises the expected gain of " +
                   GainShown(before, false) + "." + broken + how;
        return "No better teams were found; the expected gain stays " + GainShown(before, false) +
               "." + broken + how;
    }
    // The tenths are wanted only when both gains exist and round to the same value, so that a
    // small rise does not read as no change.
    const bool tenths =
        before && after &&
        RoundHalfAway(static_cast<float>(*before)) == RoundHalfAway(static_cast<float>(*after));
    std::string brought;
    if (improvement.BroughtIn > 0)
        brought = improvement.BroughtIn == 1 ? " One person included but not placed took a place."
                                             : " " + std::to_string(improvement.BroughtIn) +
                                                   " people included but not placed took places.";
    // Mending the rules, or bringing in those a rule kept out, may cost gain: that is no
    // improvement of it.
    std::string gain;
    // Equal gains, or a missing gain on either side, fall to the "Improved" wording; only a
    // strictly lower gain is worded as a plain change.
    if (before && after && *after < *before)
        gain = "The expected gain went from " + GainShown(before, tenths) + " to " +
               GainShown(after, tenths) + ".";
    else
        gain = "Improved the expected gain from " + GainShown(before, tenths) + " to " +
               GainShown(after, tenths) + ".";
    return gain + brought + broken + how;
}

} // namespace qc
