#pragma once

// Inside the improvement (Improve.h is its interface).

#include <cstddef>
#include <cstdint>

namespace qc::improve {

// Random numbers, the same sequence on every machine (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number below n, evenly, from one draw.
    std::size_t Below(std::size_t n) {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(Next()) * n) >> 64);
    }
    // In [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

} // namespace qc::improve
