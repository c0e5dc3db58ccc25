/*
 * A 64-bit counter advanced by a fixed odd step is scrambled into each output. The bounded,
 * percent and weighted draws all reduce to that one sequence, so each draw, and each rejected
 * value, shifts what later calls return.
 */
#include "SplitMix64.h"

#include <numeric>
#include <stdexcept>

namespace Sobrela {

SplitMix64::SplitMix64(std::uint64_t seed)
    : m_state(seed)
{ }

SplitMix64 SplitMix64::forStage(std::uint64_t seed, std::uint64_t stage)
{
    // Seed and stage pass through one scrambled draw, so neighbouring stages do not start from
    // neighbouring states.
    SplitMix64 mixer(seed ^ (stage * 0xD1B54A32D192ED03ULL));
    return SplitMix64(mixer.next());
}

std::uint64_t SplitMix64::next()
{
    m_state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::int64_t SplitMix64::below(std::int64_t n)
{
    if (n <= 0)
        throw std::invalid_argument("SplitMix64::below needs a positive bound");
    // Rejection keeps the draw unbiased; the loop almost never repeats.
    const auto bound = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    std::uint64_t value = next();
    while (value >= limit)
        value = next();
    return static_cast<std::int64_t>(value % bound);
}

std::int64_t SplitMix64::between(std::int64_t lo, std::int64_t hi)
{
    return lo + below(hi - lo + 1);
}

bool SplitMix64::percent(int chance)
{
    return below(100) < chance;
}

std::size_t SplitMix64::weighted(const std::vector<int> &weights)
{
    const int total = std::accumulate(weights.begin(), weights.end(), 0);
    std::int64_t pick = below(total);
    // With weights 5, 3, 2 and pick 6, index 0 is passed, pick becomes 1 and index 1 is returned.
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (pick < weights[i])
            return i;
        pick -= weights[i];
    }
    return weights.size() - 1;
}

} // namespace Sobrela
