/*
 * Formats the page count, time, date and title once, when a PageTokens is built, and puts them
 * into a text on each apply. Texts drawn with one object therefore show the same moment, however
 * long the drawing takes.
 */
#include "PageTokens.h"

namespace Sobrela {

namespace {

void replaceFirst(QString &text, QLatin1String token, const QString &value)
{
    const qsizetype at = text.indexOf(token, 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, token.size(), value);
}

} // namespace

PageTokens::PageTokens(
    int lastPage, const QString &title, const QDateTime &now, const QLocale &locale)
    : m_page(groupedInteger(lastPage, locale))
    , m_time(longTime(now.time(), locale))
    , m_date(locale.toString(now.date(), QLocale::ShortFormat))
    , m_title(title)
{ }

QString PageTokens::apply(const QString &text) const
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString result = text;
    replaceFirst(result, QLatin1String("&page&"), m_page);
    replaceFirst(result, QLatin1String("&HORA&"), m_time);
    replaceFirst(result, QLatin1String("&DATA&"), m_date);
    // The title goes in last, so a token written inside the title itself stays as text.
    replaceFirst(result, QLatin1String("&TITULO&"), m_title);
    return result;
}

QString PageTokens::groupedInteger(qint64 value, const QLocale &locale)
{
    const bool negative = value < 0;
    // Negating after the cast to unsigned gives the magnitude even of the smallest qint64, which
    // has no positive counterpart.
    const QString digits
        = QString::number(negative ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    const QString separator = locale.groupSeparator();
    QString text = negative ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes where the digits left are a multiple of three: 1234567 has seven
        // digits, so separators fall before i = 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}

QString PageTokens::longTime(QTime time, const QLocale &locale)
{
    // Qt's long format ends with the time zone ("HH:mm:ss t"); the user's
    // long time format of the desktop has none.
    QString format = locale.timeFormat(QLocale::LongFormat);
    QString cleaned;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        // Quoted text keeps its t, and the quotes are copied too, so QLocale still takes it as
        // literal. "HH:mm:ss t" ends up as "HH:mm:ss" after the trim.
        if (!quoted && c == QLatin1Char('t'))
            continue;
        cleaned += c;
    }
    return locale.toString(time, cleaned.trimmed());
}

} // namespace Sobrela
