#pragma once

#include "Money.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace Sobrela {

// The text forms in which values are shown: on screen, by the command-line
// companion and in the report. All take their separators from the locale
// given, by default the user's.
class DisplayFormat
{
public:
    // The two patterns a column may carry; None shows the plain form of its type.
    enum class Pattern { None, Amount, Percent };

    // "##,##0.00": two decimals, an exact half rounded away from zero after the
    // value is taken to 18 significant digits, thousands grouped, no sign on a
    // value that rounds to zero.
    static QString amount(Money value, const QLocale &locale = QLocale());
    static QString amount(double value, const QLocale &locale = QLocale());
    // "##,##0.00 %": the same, followed by a blank and a percent sign; the value
    // is not multiplied by 100.
    static QString percent(double value, const QLocale &locale = QLocale());
    static QString apply(Pattern pattern, double value, const QLocale &locale = QLocale());

    // General number form: up to 15 significant digits, no grouping, the
    // locale's decimal separator, scientific notation outside 1E-5 .. 1E15.
    static QString general(double value, const QLocale &locale = QLocale());
    static QString shortDate(QDate date, const QLocale &locale = QLocale());
    static QString integer(qint64 value);
};

} // namespace Sobrela
