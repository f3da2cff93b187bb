#include "engine/ScanPartner.h"

#include <chrono>
#include <system_error>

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
void AwaitChange(const std::atomic<std::uint32_t>& counter, std::uint32_t old) {
    constexpr auto spinning = std::chrono::microseconds(200);
    const auto until = std::chrono::steady_clock::now() + spinning;
    for (int round = 1;; ++round) {
        if (counter.load(std::memory_order_acquire) != old)
            return;
        Pause();
        if (round % 256 == 0 && std::chrono::steady_clock::now() > until)
            break;
    }
    while (counter.load(std::memory_order_acquire) == old)
        counter.wait(old, std::memory_order_acquire);
}

} // namespace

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
