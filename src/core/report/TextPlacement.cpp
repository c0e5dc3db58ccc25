#include "TextPlacement.h"

namespace Sobrela {

namespace {

// Rounds numerator / denominator (denominator > 0) to the nearest integer,
// an exact half to the even one.
qint64 roundHalfEven(qint64 numerator, qint64 denominator)
{
    qint64 quotient = numerator / denominator;
    qint64 remainder = numerator % denominator;
    if (remainder < 0) {
        remainder += denominator;
        --quotient;
    }
    const qint64 twice = 2 * remainder;
    if (twice > denominator || (twice == denominator && (quotient & 1) != 0))
        ++quotient;
    return quotient;
}

} // namespace

int TextPlacement::startColumn(
    Alignment alignment, int givenColumn, int characters, TTipoFonte style)
{
    if (alignment == Alignment::Left)
        return givenColumn;
    // Exact arithmetic in 1/20000 of a column: the widths have four decimals
    // and centring halves them once more.
    const qint64 width = style.placementWidth(); // ten-thousandths
    qint64 span = static_cast<qint64>(characters) * width * (alignment == Alignment::Right ? 2 : 1);
    if (characters >= 2)
        span -= 9800; // 0.49
    const qint64 shift = roundHalfEven(span, 20000);
    const qint64 start = givenColumn - shift;
    return start < 1 ? 1 : static_cast<int>(start);
}

char TextPlacement::letter(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Left:
        return 'L';
    case Alignment::Right:
        return 'R';
    case Alignment::Center:
        return 'C';
    }
    return 'L';
}

} // namespace Sobrela
