#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Sobrela {

// The tokens the engine replaces in a text when it draws it (not when it is
// placed, so the start column stays as computed from the text with the
// token): "&page&" by the number of the report's last page, formatted
// "#,##0"; "&HORA&" by the time and "&DATA&" by the date of the drawing;
// "&TITULO&" by the report title. Only the first occurrence of each token is
// replaced, found without regard to letter case.
class PageTokens
{
public:
    PageTokens(int lastPage, const QString &title,
        const QDateTime &now = QDateTime::currentDateTime(), const QLocale &locale = QLocale());

    // The text with its tokens replaced; a text without "&" comes back as is.
    QString apply(const QString &text) const;

    // "#,##0": digits grouped by threes with the locale's thousands separator.
    static QString groupedInteger(qint64 value, const QLocale &locale = QLocale());
    // The user's long time format without a time zone ("HH:mm:ss").
    static QString longTime(QTime time, const QLocale &locale = QLocale());

private:
    QString m_page;
    QString m_time;
    QString m_date;
    QString m_title;
};

} // namespace Sobrela
