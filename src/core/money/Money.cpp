#include "Money.h"

#include "core/common/Error.h"

#include <cmath>

namespace Sobrela {

Money Money::fromDouble(long double amount)
{
    return Money(roundToCount(amount * Scale));
}

void Money::addAmount(long double amount)
{
    m_count = roundToCount(amount * Scale + static_cast<long double>(m_count));
}

qint64 Money::roundToCount(long double scaled)
{
    // Every integer of the range and every value near its ends is exact in a
    // 64-bit significand, so a value inside [-2^63, 2^63) rounds into the
    // range; NaN fails both tests.
    constexpr long double lowest = -9223372036854775808.0L;
    constexpr long double pastHighest = 9223372036854775808.0L;
    if (!(scaled >= lowest && scaled < pastHighest))
        throw Error(QStringLiteral("Invalid floating point operation"));
    // llrintl rounds in the current mode, which the program never changes
    // from round-to-nearest, ties to even; unlike nearbyintl it needs no
    // saving of the floating-point state, which sums of a million rows feel.
    return static_cast<qint64>(std::llrint(scaled));
}

} // namespace Sobrela
