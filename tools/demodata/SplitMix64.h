#pragma once

#include <cstdint>
#include <vector>

namespace Sobrela {

// Pseudo-random numbers that are the same on every compiler and standard library,
// so the demo data is reproducible byte for byte from its seed.
class SplitMix64
{
public:
    explicit SplitMix64(std::uint64_t seed);

    // A generator for one stage of the data, independent of the other stages:
    // changing how many numbers one stage draws leaves the others untouched.
    static SplitMix64 forStage(std::uint64_t seed, std::uint64_t stage);

    std::uint64_t next();
    // Uniform in [0, n); n must be positive.
    std::int64_t below(std::int64_t n);
    // Uniform in [lo, hi].
    std::int64_t between(std::int64_t lo, std::int64_t hi);
    bool percent(int chance);
    // Index drawn with probability proportional to its weight.
    std::size_t weighted(const std::vector<int> &weights);

private:
    std::uint64_t m_state;
};

} // namespace Sobrela
