#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace qc {

// The processor cores this process may run on (1 where it cannot tell).
int UsableCores();

// A second thread that runs a job each time the placement asks, while the placement does
// its own share alongside: for each place, half of the candidates are scanned here. A
// place takes some microseconds, so the two threads meet by spinning for a while before
// they sleep. Without a thread to be had it is not Running, and the placement scans alone.
class ScanPartner {
public:
    explicit ScanPartner(std::function<void()> job);
    ScanPartner(const ScanPartner&) = delete;
    ScanPartner& operator=(const ScanPartner&) = delete;
    ~ScanPartner();

    bool Running() const { return thread_.joinable(); }
    // The job runs once, from now; what it reads must be written before.
    void Start();
    // Returns when the job started last has finished; what it wrote can then be read.
    void Wait();

private:
    std::function<void()> job_;
    std::atomic<std::uint32_t> started_{0};
    std::atomic<std::uint32_t> finished_{0};
    std::atomic<bool> leaving_{false};
    std::jthread thread_; // last: started once the rest exists, joined before it goes
};

} // namespace qc
