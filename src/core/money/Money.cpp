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
    // nearbyintl rounds in the current mode, which the program never changes
    // from round-to-nearest, ties to even.
    const long double rounded = std::nearbyintl(scaled);
    // Both limits are exact in a 64-bit significand; NaN fails both tests.
    constexpr long double lowest = -9223372036854775808.0L;
    constexpr long double highest = 9223372036854775807.0L;
    if (!(rounded >= lowest && rounded <= highest))
        throw Error(QStringLiteral("Invalid floating point operation"));
    return static_cast<qint64>(rounded);
}

} // namespace Sobrela
