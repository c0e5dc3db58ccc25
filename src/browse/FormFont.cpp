/*
 * Builds the controls' font from a family name chosen at the first request and kept for the rest
 * of the run, so font files are loaded at most once.
 */
#include "FormFont.h"

#include <QFontDatabase>
#include <QStringList>

namespace {

QString chooseFamily()
{
    const QString tahoma = QStringLiteral("Tahoma");
    if (QFontDatabase::hasFamily(tahoma))
        return tahoma;
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    bool loaded = false;
    // addApplicationFont() gives -1 on failure; either file loading is enough to go on.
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
    static QString family = chooseFamily();
    return family;
}

} // namespace

QFont FormFont::tahoma(int pixelHeight)
{
    QFont font;
    // With no family found, the default font stays and the style hint alone steers the match.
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
