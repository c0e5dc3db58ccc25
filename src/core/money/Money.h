#pragma once

#include <QtGlobal>

namespace Sobrela {

// Exact fixed-point amount: a signed 64-bit count of ten-thousandths, so four
// decimal places and a range of about +-922 trillion. Amounts coming in as
// doubles are scaled and rounded in extended precision (64-bit significand on
// x86), ties to even, so sums come out the same to the last ten-thousandth on
// every run. Leaving the range throws Error("Invalid floating point operation").
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromCount(qint64 count) { return Money(count); }
    static Money fromDouble(long double amount);

    qint64 count() const { return m_count; }
    long double toLongDouble() const { return static_cast<long double>(m_count) / Scale; }

    // count := round(amount * 10000 + count), formed and rounded in extended precision.
    void addAmount(long double amount);

    friend bool operator==(Money a, Money b) { return a.m_count == b.m_count; }
    friend bool operator!=(Money a, Money b) { return a.m_count != b.m_count; }

private:
    explicit constexpr Money(qint64 count)
        : m_count(count)
    { }
    static qint64 roundToCount(long double scaled);

    qint64 m_count = 0;
};

} // namespace Sobrela
