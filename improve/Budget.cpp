/*
 * Tells the search when to stop and reports its progress. The work limit and the stop flag are
 * checked on every call. MustEnd reads the clock only every 64th step, while EpochMustEnd reads it
 * each time. MustEndNow reads it and also sends a report at most every 100 ms, working out the
 * best gain only if BestChanged was called since the last report.
 */
#include "improve/Budget.h"

namespace qc::improve {

Budget::Budget(const ImproveLimits& limits, Clock::time_point deadline,
               std::optional<double> gainAtStart, std::function<double()> gainOfBest)
    : limits_(limits), deadline_(deadline), nextReport_(Now()), gainOfBest_(std::move(gainOfBest)),
      bestGain_(gainAtStart) {}

bool Budget::MustEnd() {
    if (work_ >= limits_.Work && !polishing_)
        return true;
    if (StopAsked())
        return interrupted_ = true;
    // sinceCheck_ starts at 63, so the first call reaches 64 and reads the clock; after the reset,
    // the next read comes 64 calls later.
    if (++sinceCheck_ < 64)
        return false;
    sinceCheck_ = 0;
    return MustEndNow();
}

bool Budget::EpochMustEnd() {
    if (work_ >= limits_.Work)
        return true;
    return MustEndNow();
}

bool Budget::TimeIsUp() const {
    return Now() >= deadline_ || StopAsked();
}

ImproveEnd Budget::Cut() const {
    return StopAsked() ? ImproveEnd::Stopped : ImproveEnd::OutOfTime;
}

bool Budget::MustEndNow() {
    const Clock::time_point now = Now();
    if (now >= deadline_ || StopAsked())
        return interrupted_ = true;
    if (limits_.Progress && now >= nextReport_) {
        // The next report is due 100 ms from this read, however late this one went out.
        nextReport_ = now + std::chrono::milliseconds(100);
        if (bestChanged_) {
            // The gain of the best teams is what the window shows; worked out only for a
            // window, and only as often as it looks.
            bestGain_ = gainOfBest_();
            bestChanged_ = false;
        }
        ImproveProgress progress;
        progress.BestGain = bestGain_;
        progress.Left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
        limits_.Progress(progress);
    }
    return false;
}

} // namespace qc::improve
