#include "improve/Improve.h"

#include "improve/Annealing.h"
#include "improve/Budget.h"
#include "improve/Descent.h"
#include "improve/ExactSearch.h"
#include "improve/Mending.h"
#include "improve/SearchState.h"
#include "improve/TeamModel.h"
#include "simulator/Expected.h"

#include <cmath>

// Under rules between people, the rules the teams break are mended first and the people a
// rule kept out brought in (Mending). The search then descends to a local optimum, then
// anneals: random allowed swaps, every gain taken and a loss with a chance that falls as
// it cools, keeping the best teams seen, and from those descends once more. Where few
// people can move, an exact search over every allowed placement proves the best instead.
// Each strategy works on the one team model, which holds the rules a move must keep; the
// budget counts their work and cuts it short.

namespace qc {
namespace {

using improve::Budget;
using improve::SearchState;
using improve::TeamModel;
using Place = TeamModel::Place;
using Clock = std::chrono::steady_clock;

// Descends, anneals where the exact search will not do the rest, and descends again from
// the best teams seen, which the state holds at the end.
ImproveEnd Search(TeamModel& model, Budget& budget, SearchState& state, int threads,
                  bool exactFits) {
    improve::Descent descent(model, budget);
    const bool descended = descent.Run(state.rise);
    state.best = model.Places();
    state.bestRise = state.rise;
    budget.BestChanged();
    if (!descended)
        return budget.End();
    if (exactFits)
        return ImproveEnd::Searched; // the exact search does the rest
    improve::Annealing(model, budget, state, threads).Run();
    // From the best teams seen down to the local optimum below them: a descent only takes
    // swaps that gain, so whatever it reaches is better still. It may go past the work,
    // which it ends in any case; the clock still cuts it.
    if (!budget.Interrupted()) {
        budget.SetPolishing(true);
        (void)descent.Run(state.rise);
        budget.SetPolishing(false);
    }
    state.best = model.Places();
    return budget.End();
}

// The places whose person changed, and of them those a person from the bench took.
void CountMoves(const TeamModel& model, const std::vector<Place>& start,
                const std::vector<Place>& end, Improvement& result) {
    const int bench = model.Bench();
    for (std::size_t p = 0; p < start.size(); ++p) {
        if (end[p].team == start[p].team && end[p].slot == start[p].slot)
            continue;
        if (end[p].team != bench)
            ++result.Moved;
        if (start[p].team == bench && end[p].team != bench)
            ++result.BroughtIn;
    }
}

// The whole search on the model, which ends with its best teams in the grid.
Improvement Improve(TeamModel& model, const ImproveLimits& limits, Clock::time_point deadline,
                    const std::function<double()>& gainOfGrid) {
    SearchState state;
    // The teams as they came until better are found; then the best teams seen, set aside
    // during the annealing and standing otherwise.
    Budget budget(limits, deadline, limits.Progress ? std::optional(gainOfGrid()) : std::nullopt,
                  [&] {
                      model.Write(state.bestSetAside ? state.best : model.Places());
                      return gainOfGrid();
                  });
    Improvement result;
    const std::vector<Place> given = model.Places();
    if (model.HasRules()) {
        result.BrokenBefore = model.Broken(given);
        improve::Mending(model, budget).Run();
    }
    // The teams mended and with those kept out brought in: the sum never falls below theirs.
    const std::vector<Place> start = model.Places();
    const auto finish = [&](const std::vector<Place>& teams) {
        if (model.HasRules()) {
            result.BrokenAfter = model.Broken(teams);
            model.Write(teams);
        }
        CountMoves(model, given, teams, result);
    };
    if (model.NobodyCanMove()) {
        result.End = ImproveEnd::Proven; // nothing else is allowed
        result.NoTeamsMeetRules = model.Broken(start) > 0;
        finish(start);
        return result;
    }
    improve::ExactSearch exact(model, budget);
    const bool exactFits = exact.Fits();
    result.End = Search(model, budget, state, limits.Threads, exactFits);
    if (result.End == ImproveEnd::Searched && exactFits) {
        switch (exact.Run(state.best)) {
        case improve::ExactSearch::Outcome::Proven:
            result.End = ImproveEnd::Proven;
            break;
        case improve::ExactSearch::Outcome::NoneMeetRules:
            result.NoTeamsMeetRules = true;
            break;
        case improve::ExactSearch::Outcome::Cut:
            result.End = budget.Cut();
            break;
        }
    }
    // The best teams seen are taken only when they break fewer rules or are better in
    // exact integers: the sum never falls, not even by the rounding of the estimates.
    if (!model.Better(state.best, start))
        state.best = start;
    model.Write(state.best);
    finish(state.best);
    return result;
}

} // namespace

Improvement ImproveTeams(SimulationInput& input, const std::vector<std::string>& structure,
                         const ImproveLimits& limits, const std::vector<ProfileRecord>& keptOut,
                         const ImproveRules& rules) {
    const auto now = [&limits] { return limits.Now ? limits.Now() : Clock::now(); };
    // The budget covers the preparation too: on a pool of thousands it is not nothing.
    const Clock::time_point deadline = now() + limits.Budget;
    Improvement result;
    result.GainBefore = ExpectedGain(input);
    const std::vector<std::uint8_t> defined = DefinedAttributes(input.Attributes);
    // Every placement scores the same; rules may still ask for mending.
    if (defined.empty() && rules.Rules.empty()) {
        result.GainAfter = result.GainBefore;
        result.End = ImproveEnd::Proven; // every placement scores the same
        return result;
    }
    // The window shows where the search starts, and the time left, while it is prepared.
    if (limits.Progress)
        limits.Progress({result.GainBefore,
                         std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now())});
    TeamModel model(input, defined, structure, keptOut, rules);
    const std::function<double()> gainOfGrid = [&input] {
        return ExpectedGain(input).value_or(std::nan(""));
    };
    const Improvement run = Improve(model, limits, deadline, gainOfGrid);
    result.Moved = run.Moved;
    result.BroughtIn = run.BroughtIn;
    result.End = run.End;
    result.BrokenBefore = run.BrokenBefore;
    result.BrokenAfter = run.BrokenAfter;
    result.NoTeamsMeetRules = run.NoTeamsMeetRules;
    result.GainAfter = run.Moved > 0 ? ExpectedGain(input) : result.GainBefore;
    return result;
}

} // namespace qc
