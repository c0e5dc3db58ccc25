/*
 * Turns numbers into display text by way of Decimal, a sign with a string of decimal digits and an
 * exponent. fromDouble and fromCount build it; formatTwoDecimals then rounds it to cents and
 * groups the thousands, while general writes it plain or in scientific form. Rounding works on the
 * decimal digits, so what counts as a half is decided by them. Trailing zeros are cut and zero has
 * no digits, which the layout code relies on.
 */
#include "DisplayFormat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace Sobrela {

namespace {

// A decimal number as a string of significant digits: value = 0.d1d2d3... x 10^exponent.
struct Decimal
{
    // Stays set when rounding clears the digits, so the sign is written only if digits remain.
    bool negative = false;
    std::string digits; // no leading zeros; empty for zero
    // 12.5 is digits 125 with exponent 2; 0.05 is digit 5 with exponent -1.
    int exponent = 0;
};

// The digits come from std::to_chars, which writes "." whatever the C
// library's locale: snprintf would follow LC_NUMERIC and write "1,2e+01".
Decimal fromDouble(double value, int significantDigits)
{
    // NaN and infinity come back empty like zero, so a caller that must tell them apart tests
    // first, as general does.
    Decimal d;
    if (value == 0.0 || !std::isfinite(value))
        return d;
    char buffer[64];
    // The precision counts the digits after the point, and one more stands before it, hence the
    // minus 1.
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value,
        std::chars_format::scientific, significantDigits - 1);
    const char *p = buffer;
    const char *const end = written.ptr;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p != end && *p != 'e'; ++p) {
        if (*p != '.')
            d.digits += *p;
    }
    // Then "e", a sign and the exponent's digits; from_chars takes no "+".
    int exponent = 0;
    if (p != end) {
        const char *digits = p + 1;
        if (digits != end && *digits == '+')
            ++digits;
        std::from_chars(digits, end, exponent);
    }
    // Scientific form has one digit before the point and Decimal has none: 1.25e+01 becomes digits
    // 125 with exponent 2.
    d.exponent = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

Decimal fromCount(qint64 count, int scaleDigits)
{
    Decimal d;
    if (count == 0)
        return d;
    d.negative = count < 0;
    // Through unsigned so that the lowest count has a magnitude too.
    quint64 magnitude = d.negative ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
    d.digits = std::to_string(magnitude);
    // Taken before the zeros are cut, as it depends on the full length: 125000 with 4 decimals
    // gives 6 - 4 = 2, so 12.5.
    d.exponent = static_cast<int>(d.digits.size()) - scaleDigits;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the digits up to position `keep` (counted from the first significant
// digit), rounding an exact half or more away from zero.
void roundHalfAway(Decimal &d, int keep)
{
    if (keep < 0 || static_cast<int>(d.digits.size()) <= keep) {
        if (keep < 0 && !d.digits.empty()) {
            d.digits.clear();
        }
        return;
    }
    // The first dropped digit settles it: 5 or more there means at least half, whatever follows.
    const bool up = d.digits[static_cast<size_t>(keep)] >= '5';
    d.digits.resize(static_cast<size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9') {
            d.digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        // The carry ran through every digit: 99.96 kept to 3 digits goes from 999 to 1000, and the
        // exponent rises from 2 to 3.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[static_cast<size_t>(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
}

// Rounds to two decimals, half away from zero; keep = digits before the point + 2.
void roundToCents(Decimal &d)
{
    const int keep = d.exponent + 2;
    // The value is below 0.001 here, too small to reach half a cent.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    if (keep == 0) {
        // Only the third decimal or below is present: 0.005 and up round to 0.01.
        if (!d.digits.empty() && d.digits[0] >= '5') {
            // Digit 1 with exponent -1 is 0.01.
            d.digits = "1";
            d.exponent = -1;
        } else {
            d.digits.clear();
        }
        return;
    }
    roundHalfAway(d, keep);
}

QString formatTwoDecimals(Decimal d, const QLocale &locale)
{
    // Changes only a Money count of 19 digits, since doubles arrive with 18 at most.
    roundHalfAway(d, 18);
    roundToCents(d);
    // Read after rounding, which can add an integer digit: 9.999 becomes 10.00.
    const int intDigits = std::max(d.exponent, 0);
    auto digitAt = [&d](int position) -> char { // position 0 = first significant digit
        // Positions outside the digits read as zero. This restores the cut zeros and fills those
        // after the point: 0.05 reads positions -1 and 0, giving 0 and 5.
        if (position < 0 || position >= static_cast<int>(d.digits.size()))
            return '0';
        return d.digits[static_cast<size_t>(position)];
    };
    QString intPart;
    if (d.digits.empty() || intDigits == 0) {
        intPart = QStringLiteral("0");
    } else {
        const QString group = locale.groupSeparator();
        for (int i = 0; i < intDigits; ++i) {
            // A separator goes in where a multiple of three digits is left: in 1234567, before the
            // 2 and the 5.
            if (i > 0 && (intDigits - i) % 3 == 0)
                intPart += group;
            intPart += QLatin1Char(digitAt(i));
        }
    }
    QString text;
    if (d.negative && !d.digits.empty())
        text = QStringLiteral("-");
    text += intPart;
    text += locale.decimalPoint();
    text += QLatin1Char(digitAt(d.exponent));
    text += QLatin1Char(digitAt(d.exponent + 1));
    return text;
}

} // namespace

QString DisplayFormat::amount(Money value, const QLocale &locale)
{
    // The 4 stands for the decimal places of Money::Scale, 10000; the two must change together.
    return formatTwoDecimals(fromCount(value.count(), 4), locale);
}

QString DisplayFormat::amount(double value, const QLocale &locale)
{
    // The double nearest 1.005 lies just under the half, which 18 digits still show, so it gives
    // 1.00; a Money count of 10050 gives 1.01.
    return formatTwoDecimals(fromDouble(value, 18), locale);
}

QString DisplayFormat::percent(double value, const QLocale &locale)
{
    return amount(value, locale) + QStringLiteral(" %");
}

QString DisplayFormat::apply(Pattern pattern, double value, const QLocale &locale)
{
    switch (pattern) {
    case Pattern::Amount:
        return amount(value, locale);
    case Pattern::Percent:
        return percent(value, locale);
    case Pattern::None:
        break;
    }
    return general(value, locale);
}

QString DisplayFormat::general(double value, const QLocale &locale)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const Decimal d = fromDouble(value, 15);
    if (d.digits.empty())
        return QStringLiteral("0");
    const QString point = locale.decimalPoint();
    const int digitCount = static_cast<int>(d.digits.size());
    QString text = d.negative ? QStringLiteral("-") : QString();
    const int sciExponent = d.exponent - 1;
    // 0.00001 is still written plain, while 0.000001 becomes 1E-6 and 10 to the 15th becomes 1E15.
    if (sciExponent < -5 || sciExponent >= 15) {
        text += QLatin1Char(d.digits[0]);
        if (digitCount > 1) {
            text += point;
            text += QString::fromLatin1(d.digits.data() + 1, digitCount - 1);
        }
        text += QLatin1Char('E') + QString::number(sciExponent);
        return text;
    }
    if (d.exponent <= 0) {
        text += QLatin1Char('0') + point + QString(-d.exponent, QLatin1Char('0'))
            + QString::fromLatin1(d.digits.data(), digitCount);
    } else if (d.exponent >= digitCount) {
        // The cut zeros come back: 1200 is digits 12 with exponent 4, so two are added.
        text += QString::fromLatin1(d.digits.data(), digitCount)
            + QString(d.exponent - digitCount, QLatin1Char('0'));
    } else {
        text += QString::fromLatin1(d.digits.data(), d.exponent) + point
            + QString::fromLatin1(d.digits.data() + d.exponent, digitCount - d.exponent);
    }
    return text;
}

QString DisplayFormat::shortDate(QDate date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

QString DisplayFormat::integer(qint64 value)
{
    return QString::number(value);
}

} // namespace Sobrela
