#include "engine/ScanPartner.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#ifdef __linux__
#include <sched.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace qc {
namespace {

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Waits until the counter no longer holds `old`: spinning first, for about the time a
// few places take, so that the next place finds the other thread awake; then asleep.
// Past the first microseconds the spin yields, so that where both threads share one core
// (a process held to one) the other can run.
void AwaitChange(const std::atomic<std::uint32_t>& counter, std::uint32_t old) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto yielding = start + std::chrono::microseconds(20);
    const auto sleeping = start + std::chrono::microseconds(200);
    for (int round = 1; counter.load(std::memory_order_acquire) == old; ++round) {
        if (round % 32 != 0) {
            Pause();
            continue;
        }
        const auto now = Clock::now();
        if (now > sleeping) {
            while (counter.load(std::memory_order_acquire) == old)
                counter.wait(old, std::memory_order_acquire);
            return;
        }
        if (now > yielding)
            std::this_thread::yield();
    }
}

} // namespace

int UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return CPU_COUNT(&set);
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

ScanPartner::ScanPartner(std::function<void()> job) : job_(std::move(job)) {
    try {
        thread_ = std::jthread([this] {
            std::uint32_t seen = 0;
            for (;;) {
                AwaitChange(started_, seen);
                seen = started_.load(std::memory_order_acquire);
                if (leaving_.load(std::memory_order_acquire))
                    return;
                job_();
                finished_.store(seen, std::memory_order_release);
                finished_.notify_one();
            }
        });
    } catch (const std::system_error&) {
    }
}

ScanPartner::~ScanPartner() {
    if (!thread_.joinable())
        return;
    leaving_.store(true, std::memory_order_release);
    started_.fetch_add(1, std::memory_order_acq_rel);
    started_.notify_one();
}

void ScanPartner::Start() {
    started_.fetch_add(1, std::memory_order_acq_rel);
    started_.notify_one();
}

void ScanPartner::Wait() {
    const std::uint32_t target = started_.load(std::memory_order_acquire);
    for (;;) {
        const std::uint32_t now = finished_.load(std::memory_order_acquire);
        if (now == target)
            return;
        AwaitChange(finished_, now);
    }
}

} // namespace qc
