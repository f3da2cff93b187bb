#pragma once

#include "rules/Rules.h"
#include "simulator/Simulation.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qc {

inline constexpr std::chrono::milliseconds DefaultImproveBudget{2000};
// The search's work, in steps that cost the same on every machine (one step: a candidate
// move weighed), so that the same input gives the same teams everywhere. The time budget
// only cuts the work short: this much takes 1.1 to 1.6 s on 1,000 people in teams of five
// on a two-core machine of 2026, inside the default budget; a slower machine ends it early
// and says so.
inline constexpr std::uint64_t DefaultImproveWork = 80'000'000;

// How the search stands, for a window that shows it while it runs.
struct ImproveProgress {
    std::optional<double> BestGain;   // the expected gain of the best teams so far, in percent
    std::chrono::milliseconds Left{}; // of the time budget
};

struct ImproveLimits {
    std::chrono::milliseconds Budget = DefaultImproveBudget;
    const std::atomic<bool>* Stop = nullptr; // set from another thread to stop early
    std::uint64_t Work = DefaultImproveWork;
    // How many threads the search may run on; the teams do not depend on it.
    int Threads = 2;
    // Called from the working thread a few times a second, and once while the search is
    // prepared; may be empty.
    std::function<void(const ImproveProgress&)> Progress{};
    // The clock that the budget is measured by, from the call on: the steady clock where
    // empty. Read from the working thread.
    std::function<std::chrono::steady_clock::time_point()> Now{};
};

// How the search ended.
enum class ImproveEnd {
    Proven,    // every allowed placement was weighed: no teams are better under the rules
    Searched,  // all the work was done; better teams may exist
    OutOfTime, // the time budget cut the work short
    Stopped,   // the stop request cut it short
};

struct Improvement {
    std::optional<double> GainBefore; // the expected gain, in percent (see ExpectedGain)
    std::optional<double> GainAfter;
    int Moved = 0;     // places whose person changed
    int BroughtIn = 0; // of them, people included but left unplaced who took a place
    ImproveEnd End = ImproveEnd::Searched;
    // The rules between people the teams broke before and break after, each rule once
    // (as FindBrokenRules counts them, over the people in play).
    int BrokenBefore = 0;
    int BrokenAfter = 0;
    // Every placement the search may make was weighed, and none meets every rule: the
    // teams are the best found, breaking as few rules as it could.
    bool NoTeamsMeetRules = false;
    bool Finished() const { return End == ImproveEnd::Proven || End == ImproveEnd::Searched; }
};

// The rules between people an improvement keeps, with who is who.
struct ImproveRules {
    RuleSet Rules;
    // The record number in the pool (from 1) of each person in play, in the order of
    // input.BaselinePool; 0, or no entry, for someone no rule can name. A person placed is
    // matched to the people in play as the simulator matches them (TwinMatch).
    std::vector<int> InPlay;
    // Of the people in play but in no place, those a rule kept out of the teams (the
    // recommendation's left out), by record: they may take the teams' empty places.
    std::vector<int> LeftOut;
};

// Raises the sum over all members of their expected points (see ExpectedMemberPoints) by
// moving people between teams, in place in input.Teams.TeamGrid. Only people the
// recommendation placed move, and people in play (input.BaselinePool) but in no place may
// take the place of one of them, who then leaves the teams; everyone placed by hand stays,
// every team keeps its number of members, and no team ends filling fewer of the
// structure's places than it did (so a team that met the structure still meets it). The teams taken
// have a sum exactly above the start's, or the start's teams stay: the sum never falls.
// The search goes past local optima within limits.Work; the teams depend on the input
// and the work alone, and the time budget and the stop request only cut it short (End
// tells which). Where few people can move, every allowed placement is weighed and the
// best proven. The people of `keptOut`, in play but in no place, stay out of the teams.
//
// Under `rules`, no move breaks a rule between people: nobody joins a team where someone
// is kept apart from them, or where someone kept together with them is in another team,
// and nobody leaves a team where someone kept together with them stays. So people who share
// a team with someone kept together with them stay where they are: a group moves only
// whole, which no swap does, and the exact search holds those of the teams as they came.
// Before the search, and before any gain: the rules the teams break are mended where a swap
// can mend them without breaking another, and the people `rules.LeftOut` names take empty
// places where no rule keeps them out (or the place of someone who moves to one), a group
// kept together into one team with room for all of it; they stay in the teams. The sum
// then never falls below that of the mended teams, and fewer rules broken is better than
// any gain.
Improvement ImproveTeams(SimulationInput& input, const std::vector<std::string>& structure,
                         const ImproveLimits& limits = {},
                         const std::vector<ProfileRecord>& keptOut = {},
                         const ImproveRules& rules = {});

// "Improved the expected gain from +X% to +Y%.", or what happened instead, with the rules
// between people the teams broke before and break after where they broke any.
std::string ImprovementMessage(const Improvement& improvement);

} // namespace qc
