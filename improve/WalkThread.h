#pragma once

// Inside the improvement (Improve.h is its interface).

#include <barrier>
#include <functional>
#include <thread>

namespace qc::improve {

// A second thread that runs one epoch of a walk each time this one runs another alongside,
// waiting at a barrier in between. However the epochs end, an exception from the progress
// report included, it is let go before it is joined. Without a thread to be had, it is not
// Running and the walks take turns.
class WalkThread {
public:
    explicit WalkThread(std::function<void()> epoch);
    WalkThread(const WalkThread&) = delete;
    WalkThread& operator=(const WalkThread&) = delete;
    ~WalkThread();

    bool Running() const { return thread_.joinable(); }
    // Runs `own` here while the second thread runs its epoch; returns when both are done.
    // `own` must not throw, or the second thread would wait for it for ever.
    template <class F> void Alongside(F&& own) {
        sync_.arrive_and_wait();
        own();
        sync_.arrive_and_wait();
    }

private:
    std::function<void()> epoch_;
    std::barrier<> sync_{2};
    bool finished_ = false;
    std::jthread thread_; // last: started once the rest exists, joined before it goes
};

} // namespace qc::improve
