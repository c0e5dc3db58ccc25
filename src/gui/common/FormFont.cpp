/*
 * Settles on one font family the first time it is needed and builds each font from that cached
 * answer; it also measures rows for text that overshoots the font's line.
 */
#include "FormFont.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

#include <algorithm>

namespace Sobrela {

namespace {

QString chooseFamily()
{
    const QString tahoma = QStringLiteral("Tahoma");
    if (QFontDatabase::hasFamily(tahoma))
        return tahoma;
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    bool loaded = false;
    for (const char *file : { "tahoma.ttf", "tahomabd.ttf" })
        loaded |= QFontDatabase::addApplicationFont(folder + QLatin1String(file)) >= 0;
    if (loaded && QFontDatabase::hasFamily(tahoma))
        return tahoma;
    for (const char *close : { "Verdana", "DejaVu Sans", "Liberation Sans" }) {
        if (QFontDatabase::hasFamily(QLatin1String(close)))
            return QLatin1String(close);
    }
    return QString();
}

QString &chosen()
{
    // Initialised on the first call only, so the font files are loaded at most once.
    static QString family = chooseFamily();
    return family;
}

} // namespace

QFont FormFont::tahoma(int pixelHeight)
{
    QFont font;
    // With no family found, Qt's default stays and the sans-serif hint steers the match.
    if (!chosen().isEmpty())
        font.setFamily(chosen());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Normal);
    return font;
}

QString FormFont::family()
{
    return chosen();
}

int FormFont::wholeTextHeight(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    const QRect ink = metrics.tightBoundingRect(text);
    const int above = -ink.top() - metrics.ascent();
    const int below = ink.bottom() + 1 - metrics.descent();
    return metrics.height() + 2 * std::max({ above, below, 0 });
}

} // namespace Sobrela
