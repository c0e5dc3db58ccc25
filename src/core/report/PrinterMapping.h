#pragma once

#include <QString>
#include <QStringList>

namespace Sobrela {

// How a printer is driven, chosen from its name.
enum class PrinterFamily {
    Graphic, // drawn through the system's printing, like the preview
    Epson, // ESC/P text: Epson, Okidata and generic text printers
    Rima, // Rima and Emilia dot-matrix printers
    Hp, // PCL printers
    Custom, // "Modelo Personalizado - (Epson)": sequences from the report's settings
    Roll, // 40-column roll printers
};

// The printer-name-to-family list (`Mapeamento`): lines "KEY=FAMILY", where
// a line that begins with "//" or has no "=" is a comment. The family of a
// printer comes from the first line, in list order, whose key occurs in the
// upper-cased printer name; an unknown family word, and a name no key
// matches, give graphic printing.
class PrinterMapping
{
public:
    static const QStringList &defaultLines();
    static PrinterFamily familyOf(
        const QString &printerName, const QStringList &lines = defaultLines());
    static PrinterFamily familyFromWord(const QString &word);
    static QString familyName(PrinterFamily family);
};

} // namespace Sobrela
