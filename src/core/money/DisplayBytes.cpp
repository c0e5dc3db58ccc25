#include "DisplayBytes.h"

#include "DisplayFormat.h"

#include <charconv>
#include <cmath>

namespace Sobrela {

namespace {

// 128 bits hold a 60-bit remainder times 10^18 exactly.
__extension__ typedef unsigned __int128 u128;

constexpr quint64 Pow10[19] = { 1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL,
    10000000ULL, 100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
    10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
    100000000000000000ULL, 1000000000000000000ULL };

int digitCount(quint64 value)
{
    int n = 0;
    while (n < 19 && value >= Pow10[n])
        ++n;
    return n;
}

// A finite nonzero magnitude as an exact fraction: value = mantissa / 2^shift.
struct Binary
{
    quint64 mantissa;
    int shift;
};

Binary binaryOf(double magnitude)
{
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent); // [0.5, 1)
    return { static_cast<quint64>(std::ldexp(fraction, 53)), 53 - exponent };
}

// Rounds whole + remainder / 2^shift, where `remainder` < 2^shift, to `keep`
// more decimal places, ties to even as the C library's printf does; gives
// whole * 10^keep + the kept digits. shift is at most 120 and remainder * 10^keep
// stays below 2^128.
u128 roundToPlaces(u128 whole, quint64 remainder, int shift, int keep)
{
    const u128 scaled = u128(remainder) * Pow10[keep];
    const u128 kept = whole * Pow10[keep] + (scaled >> shift);
    const u128 rest = scaled & ((u128(1) << shift) - 1);
    const u128 half = u128(1) << (shift - 1);
    return kept + ((rest > half || (rest == half && (kept & 1))) ? 1 : 0);
}

// The value in cents as DisplayFormat::amount rounds it: taken to 18
// significant digits, then to two decimals, an exact half away from zero.
// False when the value is out of the range worked out here.
bool centsOf(double value, quint64 &cents)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < 1e15))
        return false; // infinite, NaN, or too many integer digits
    if (magnitude == 0) {
        cents = 0;
        return true;
    }
    const Binary b = binaryOf(magnitude);
    if (b.shift <= 0)
        return false;
    // magnitude * 100 = scaled / 2^shift; its 18 significant digits, then the
    // cent by whether the fraction left reaches one half.
    const quint64 scaled = b.mantissa * 100; // below 2^60
    const quint64 whole = b.shift >= 64 ? 0 : scaled >> b.shift;
    const quint64 remainder = b.shift >= 64 ? scaled : scaled & ((quint64(1) << b.shift) - 1);
    // Below 2^-120 the fraction cannot round to one half: the cents are whole.
    if (b.shift > 120) {
        cents = whole;
        return true;
    }
    // With no integer digit the 18 places counted from the point round a
    // value below 0.1 no higher than 0.1, so the half is decided all the same.
    const int places = 18 - digitCount(whole);
    const u128 kept = roundToPlaces(0, remainder, b.shift, places);
    cents = whole + (kept >= u128(5) * Pow10[places - 1] ? 1 : 0);
    return true;
}

void appendUtf8(std::string &out, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void appendDigits(std::string &out, quint64 value)
{
    char buffer[20];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

} // namespace

DisplayBytes::DisplayBytes(const QLocale &locale)
    : m_locale(locale)
    , m_group(locale.groupSeparator().toStdString())
    , m_point(locale.decimalPoint().toStdString())
{ }

void DisplayBytes::appendAmount(std::string &out, double value) const
{
    quint64 cents = 0;
    if (!centsOf(value, cents)) {
        appendUtf8(out, DisplayFormat::amount(value, m_locale));
        return;
    }
    if (cents != 0 && std::signbit(value))
        out += '-';
    char digits[20];
    const quint64 units = cents / 100;
    const auto end = std::to_chars(digits, digits + sizeof digits, units).ptr;
    const int count = static_cast<int>(end - digits);
    for (int i = 0; i < count; ++i) {
        if (i > 0 && (count - i) % 3 == 0)
            out += m_group;
        out += digits[i];
    }
    out += m_point;
    out += static_cast<char>('0' + cents % 100 / 10);
    out += static_cast<char>('0' + cents % 10);
}

void DisplayBytes::appendPercent(std::string &out, double value) const
{
    appendAmount(out, value);
    out += " %";
}

void DisplayBytes::appendGeneral(std::string &out, double value) const
{
    // Worked out here from 1 up to 15 integer digits; the fraction taken to
    // 15 significant digits as DisplayFormat::general takes it.
    const double magnitude = std::fabs(value);
    if (!(magnitude >= 1 && magnitude < 1e15)) {
        appendUtf8(out, DisplayFormat::general(value, m_locale));
        return;
    }
    const Binary b = binaryOf(magnitude);
    quint64 whole = b.mantissa;
    quint64 remainder = 0;
    int places = 0;
    u128 kept = whole;
    if (b.shift > 0) { // at most 53 here
        whole = b.mantissa >> b.shift;
        remainder = b.mantissa & ((quint64(1) << b.shift) - 1);
        places = 15 - digitCount(whole);
        kept = roundToPlaces(whole, remainder, b.shift, places);
    } else {
        kept = u128(b.mantissa) << -b.shift;
    }
    if (kept >= Pow10[15]) { // rounded up to 16 digits: the scientific form's border
        appendUtf8(out, DisplayFormat::general(value, m_locale));
        return;
    }
    const quint64 all = static_cast<quint64>(kept);
    if (std::signbit(value))
        out += '-';
    appendDigits(out, all / Pow10[places]);
    quint64 fraction = all % Pow10[places];
    if (fraction == 0)
        return;
    while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    out += m_point;
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits, fraction).ptr;
    out.append(static_cast<size_t>(places - (end - digits)), '0');
    out.append(digits, end);
}

void DisplayBytes::appendInteger(std::string &out, qint64 value)
{
    char buffer[21];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

} // namespace Sobrela
