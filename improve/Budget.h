#pragma once

// Inside the improvement (Improve.h is its interface).

#include "improve/Improve.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace qc::improve {

// What the search may spend: its work, counted in candidate moves weighed so that the same
// input gives the same teams on any machine, and the time budget and the stop request,
// which only cut it short. The clock is read here alone, and the progress reports go out
// from here as it is read.
class Budget {
public:
    using Clock = std::chrono::steady_clock;

    // `gainAtStart` is what the reports tell until the best teams change; `gainOfBest`
    // works out the gain of the best teams so far, when a report is due after they did.
    Budget(const ImproveLimits& limits, Clock::time_point deadline,
           std::optional<double> gainAtStart, std::function<double()> gainOfBest);

    // The work done and the work there is to do.
    void Spend(std::uint64_t work) { work_ += work; }
    std::uint64_t Done() const { return work_; }
    std::uint64_t Work() const { return limits_.Work; }
    bool Spent() const { return work_ >= limits_.Work; }

    // Whether the work must end now, checked at every step of a descent: the work is done
    // (unless polishing), or the stop request came, or, looked at every 64 steps, the time
    // ran out. Reports progress a few times a second.
    bool MustEnd();
    // The same between the annealing's epochs, which are short enough to look each time.
    bool EpochMustEnd();
    // The last descent, which the work does not end; the clock and the stop request still do.
    void SetPolishing(bool polishing) { polishing_ = polishing; }
    // Whether the clock or the stop request ends the search now, without a report.
    bool TimeIsUp() const;

    // The clock or the stop request cut a descent or the annealing short.
    bool Interrupted() const { return interrupted_; }
    // Which of the two ended it: the stop request, or else the clock.
    ImproveEnd Cut() const;
    // How the descents and the annealing ended: Searched, or what cut them short.
    ImproveEnd End() const { return interrupted_ ? Cut() : ImproveEnd::Searched; }

    // The best teams changed: the next report works out their gain.
    void BestChanged() { bestChanged_ = true; }

private:
    Clock::time_point Now() const { return limits_.Now ? limits_.Now() : Clock::now(); }
    bool StopAsked() const { return limits_.Stop && limits_.Stop->load(std::memory_order_relaxed); }
    bool MustEndNow();

    const ImproveLimits& limits_;
    Clock::time_point deadline_, nextReport_;
    std::function<double()> gainOfBest_;
    std::optional<double> bestGain_;
    std::uint64_t work_ = 0;
    int sinceCheck_ = 63; // the clock is read at the first check
    bool interrupted_ = false;
    bool bestChanged_ = false;
    bool polishing_ = false;
};

} // namespace qc::improve
