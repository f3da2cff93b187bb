#pragma once

#include "engine/Recommend.h"
#include "pool/Records.h"
#include "pool/Result.h"
#include "pool/TeamState.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// Everything a run reads, copied when the simulator opens: the run works on its own
// worker thread and must never see the program's state change under it.
struct SimulationInput {
    TeamState Teams;                         // the placement played out, and its shape
    std::vector<ProfileRecord> BaselinePool; // the people in play, each once
    AttributeTable Attributes;
    std::vector<FixedText<12>> PositionList; // finds each person's row of Averages
    PositionAverages Averages;
};

inline constexpr int IterationCount = 1000;   // random placements per run
inline constexpr int InteractionRounds = 250; // per member of a team of several
inline constexpr int EventsPerMember = 1000;  // scored events per seated person

// The people one random placement seats: the whole pool, or as many as there are places.
std::int64_t SeatedPerPlacement(const SimulationInput& input);
// The progress steps of the random placements: one per scored event, 1000 for every person
// seated in every placement. Nearly all of a run's work is there, so the bar must count it
// as it goes rather than once per placement, or it would stand still until the member pass.
std::uint64_t BaselineSteps(const SimulationInput& input);
// The steps of a completed run: the placements', one per scored event of the member pass,
// one after the member pass and one at the very end.
std::uint64_t ProgressMaximum(const SimulationInput& input);

// Shared between a running simulation and the window that watches it; nothing else is.
struct SimulationControl {
    std::atomic<std::uint64_t> Steps{0}; // progress steps taken so far
    std::atomic<bool> StopRequested{false};
};

// The member pass's events, kept compactly: which partner and attribute each drew. The
// text of a line is made only when it is shown or saved.
class EventLog {
public:
    // Lines in all; every line but the very last ends in CR LF in the text of the log.
    std::uint64_t LineCount() const;
    // Line `index` (from 0) without its line break.
    std::string Line(const SimulationInput& input, std::uint64_t index) const;
    // The whole log as one text, CR LF after every line but the last when it is the
    // last slot's last requirement line.
    std::string Text(const SimulationInput& input) const;
    // The same text handed to `sink` a piece at a time, with `lineBreak` between lines (and
    // after the last where the text has one), so that a log of millions of lines is saved
    // without ever being whole in memory. Stops at the first failure of the sink.
    Status WriteText(const SimulationInput& input, std::string_view lineBreak,
                     const std::function<Status(std::string_view)>& sink) const;
    // Bytes held, for the memory benchmark.
    std::size_t MemoryUsed() const;

    // Filled by the run only.
    struct Member {
        int Team = 0;
        int Slot = 0;
        bool Interacts = false;           // a team of several: 250 rounds before the requirements
        std::uint64_t FirstAttribute = 0; // where the member's draws start in Attributes
        std::uint64_t FirstPartner = 0;   // and in Partners
    };
    std::vector<Member> Members;          // occupied slots in team-then-slot order
    std::vector<std::uint8_t> Attributes; // per round, then per requirement draw
    std::vector<std::uint16_t> Partners;  // per round: the partner's slot
    bool EndsWithBreak = false;           // the grid's last slot is empty
};

struct SimulationResult {
    enum class Outcome {
        Completed,
        Stopped,
        NoDefinedAttribute, // every attribute is "UNDEFINED": nothing can be drawn
    };
    Outcome Ending = Outcome::Stopped;
    // Rounded down; none when nobody is in play (no random placement seats anyone).
    std::optional<std::int64_t> BaselineAverage;
    std::vector<std::vector<std::int64_t>> MemberPoints; // [team][slot]
    EventLog Log;
};

// One run, as behind the simulator's Start button: 1000 random placements of the
// BaselinePool for the baseline, then the member pass over the grid, logged. The result
// depends on the input and the seed alone, never on threads or timing. Returns Stopped
// as soon as it sees the stop request. Adds one to `control.Steps` per progress step
// except the very last, which the caller takes once it has shown the outcome.
SimulationResult RunSimulation(const SimulationInput& input, std::uint64_t seed,
                               SimulationControl& control);
// The same run with the placements spread over `threads` threads (at least one) instead of
// one per core; the result is the same for any number.
SimulationResult RunSimulation(const SimulationInput& input, std::uint64_t seed,
                               SimulationControl& control, unsigned threads);

// The baseline average: the placements' total points per seated person and placement,
// rounded down (-1.5 gives -2). `seated` people sat in each placement, at least one.
std::int64_t BaselineAverageOf(std::int64_t total, std::int64_t seated);

// The one rule of every gain the program states, a member's or a team's, sampled or
// expected: how far the points lie from the baseline, in percent of the baseline's size,
// 100 x (points - baseline) / |baseline|. Points below the baseline are a loss and points
// above it a gain, whatever the signs of either. None ("INFINITE") only where the baseline
// is 0.
std::optional<double> GainOver(double points, double baseline);
// A member's gain against the baseline by that rule, rounded half away from zero to a
// whole number of percent.
std::optional<int> GainPercent(std::int64_t points, std::int64_t baseline);
// "+15", "0", "-8" or "INFINITE".
std::string GainText(std::optional<int> gain);
// An expected gain in percent to a tenth, "+12.3%", "0.0%" or "-4.5%"; "INFINITE%" for none.
std::string GainTenths(std::optional<double> gain);
// Whether a team with that expected gain is marked as below chance: the gain as GainTenths
// shows it is below 0, so that no "0.0%" is ever marked and no "-0.1%" left unmarked.
bool BelowChance(std::optional<double> gain);
// The gain of the member at [team][slot] of a completed run; none without a baseline.
std::optional<int> MemberGain(const SimulationResult& result, int team, int slot);
// The mean of the gains that could be stated, rounded as the gains are; none when there
// are none (an empty team, or no baseline to state them against). The report's averages
// and the chart's come from here alone, so that they never disagree.
std::optional<int> MeanGain(const std::vector<int>& gains);

// The report of a completed run: the header, each member's points, the baseline and the
// gain, the averages per team and over all teams; CR LF line breaks, none after the last
// line.
std::string SimulationReport(const SimulationInput& input, const SimulationResult& result);

// Saves the log as a text file: UTF-8, a "\n" between lines. The file is replaced whole,
// or on failure left as it was.
Status SaveEventLog(const SimulationInput& input, const EventLog& log, const std::string& path);

// A seed from the clock and the system's entropy, for a run not given one.
std::uint64_t FreshSeed();

inline constexpr const char* NoDefinedAttributeMessage =
    "Define at least one attribute before simulating.";

} // namespace qc
