/*
 * Runs each epoch on a second thread that meets this one at the barrier before and after it, and
 * returns once it finds finished_ set after the first meeting.
 */
#include "improve/WalkThread.h"

#include <system_error>

namespace qc::improve {

WalkThread::WalkThread(std::function<void()> epoch) : epoch_(std::move(epoch)) {
    try {
        thread_ = std::jthread([this] {
            for (;;) {
                sync_.arrive_and_wait();
                if (finished_)
                    return;
                epoch_();
                sync_.arrive_and_wait();
            }
        });
    } catch (const std::system_error&) {
    }
}

WalkThread::~WalkThread() {
    if (thread_.joinable()) {
        // Set before arriving, so the thread reads it after that barrier and returns instead of
        // waiting for an epoch; the jthread then joins it.
        finished_ = true;
        sync_.arrive_and_wait();
    }
}

} // namespace qc::improve
