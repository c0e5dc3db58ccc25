/*
 * Decides how a printer is driven by searching its name for known keys. familyOf walks the
 * "KEY=FAMILY" lines and passes the word of the first match to familyFromWord; familyName goes
 * from a family to a descriptive text. The left side is a fragment of a printer name and the right
 * side a family word, so "HP" means different things on the two sides.
 */
#include "PrinterMapping.h"

namespace Sobrela {

// The order carries meaning, as the first match wins: STYLUS stands before EPSON, so "Epson
// Stylus" is graphic, while "Epson LX-300" gets as far as EPSON. A more specific key must go above
// the general ones it overlaps. The list is built on the first call and shared by reference.
const QStringList &PrinterMapping::defaultLines()
{
    static const QStringList lines = {
        QStringLiteral("//--- Grafico Compativel com Windows/USB ---//"),
        QStringLiteral("//"),
        QStringLiteral("GRAFICO=GRAFICO"),
        QStringLiteral("HP=GRAFICO"),
        QStringLiteral("DESKJET=GRAFICO"),
        QStringLiteral("LASERJET=GRAFICO"),
        QStringLiteral("INKJET=GRAFICO"),
        QStringLiteral("STYLUS=GRAFICO"),
        QStringLiteral("EPL=GRAFICO"),
        QStringLiteral("USB=GRAFICO"),
        QStringLiteral("//"),
        QStringLiteral("//--- Linha Epson Matricial 9 e 24 agulhas ---//"),
        QStringLiteral("//"),
        QStringLiteral("EPSON=EPSON"),
        QStringLiteral("GENERIC=EPSON"),
        QStringLiteral("TEXT=EPSON"),
        QStringLiteral("LX-300=EPSON"),
        QStringLiteral("LX-810=EPSON"),
        QStringLiteral("FX-2170=EPSON"),
        QStringLiteral("FX-1170=EPSON"),
        QStringLiteral("LQ-1170=EPSON"),
        QStringLiteral("LQ-2170=EPSON"),
        QStringLiteral("OKIDATA=EPSON"),
        QStringLiteral("//"),
        QStringLiteral("//--- Rima e Emilia ---//"),
        QStringLiteral("//"),
        QStringLiteral("RIMA=RIMA"),
        QStringLiteral("EMILIA=RIMA"),
        QStringLiteral("//"),
        QStringLiteral("//--- Linha HP/Xerox padrão PCL ---//"),
        QStringLiteral("//"),
        QStringLiteral("PCL=HP"),
        QStringLiteral("//"),
        QStringLiteral("//--- Impressoras 40 Colunas ---//"),
        QStringLiteral("//"),
        QStringLiteral("DR700=DARUMA"),
        QStringLiteral("DARUMA=BOBINA"),
        QStringLiteral("SIGTRON=BOBINA"),
        QStringLiteral("SWEDA=BOBINA"),
        QStringLiteral("BEMATECH=BOBINA"),
    };
    return lines;
}

PrinterFamily PrinterMapping::familyOf(const QString &printerName, const QStringList &lines)
{
    const QString name = printerName.toUpper();
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1String("//")) || eq < 0)
            continue;
        // The key is taken as written, without trimming or upper-casing, so it must be in capitals
        // to match. An empty key is skipped because every name contains the empty string.
        const QString key = line.left(eq);
        if (!key.isEmpty() && name.contains(key))
            return familyFromWord(line.mid(eq + 1));
    }
    return PrinterFamily::Graphic;
}

PrinterFamily PrinterMapping::familyFromWord(const QString &word)
{
    // Unlike keys, family words may have blanks around them and any letter case: " hp " gives Hp.
    const QString w = word.trimmed().toUpper();
    if (w == QLatin1String("EPSON") || w == QLatin1String("ESCP"))
        return PrinterFamily::Epson;
    if (w == QLatin1String("RIMA") || w == QLatin1String("EMILIA"))
        return PrinterFamily::Rima;
    if (w == QLatin1String("HP") || w == QLatin1String("PCL"))
        return PrinterFamily::Hp;
    if (w == QLatin1String("CUSTOM") || w == QLatin1String("OUTRO")
        || w == QLatin1String("PERSONALIZADO"))
        return PrinterFamily::Custom;
    if (w == QLatin1String("BOBINA"))
        return PrinterFamily::Roll;
    // GRAFICO has no test of its own and arrives here along with unknown words.
    return PrinterFamily::Graphic;
}

QString PrinterMapping::familyName(PrinterFamily family)
{
    switch (family) {
    case PrinterFamily::Graphic:
        return QStringLiteral("Gráfico (Windows/USB)");
    case PrinterFamily::Epson:
        return QStringLiteral("Epson Matricial (ESC/P)");
    case PrinterFamily::Rima:
        return QStringLiteral("Rima / Emilia");
    case PrinterFamily::Hp:
        return QStringLiteral("HP / PCL");
    case PrinterFamily::Custom:
        return QStringLiteral("Modelo Personalizado - (Epson)");
    case PrinterFamily::Roll:
        return QStringLiteral("Bobina 40 colunas");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

} // namespace Sobrela
