#pragma once

#include "core/report/PrinterMapping.h"
#include "core/report/PrintProgress.h"

#include <QList>
#include <QString>

class QPrinter;

namespace Sobrela {

class ReportPages;
class ReportSettings;

// Prints a report on a system printer, as its family asks. The Epson, Rima
// and custom families get text (TextPrint) as a raw job through the system's
// queue; the graphic, HP (PCL) and roll-printer families get graphic printing
// (GraphicPrint) through Qt's printing on the printer, whose driver knows the
// printer's language and, for a roll, its width. Either way the job is named
// after the report's title, and copies are pages of the order, not a setting
// of the printer, so that collation and reverse order hold on any printer.
class ReportPrinter
{
public:
    // Throws Error with a message for the user when the printer is missing,
    // stopped or refuses the job; nothing is printed then. Returns the pages
    // printed (fewer than ordered when the progress stopped the job).
    static int print(const ReportPages &pages, const ReportSettings &printing,
        const QString &printer, PrinterFamily family, const QList<int> &order,
        const PrintProgress &progress = {});

    // Graphic printing on a printer the caller set up (a system printer, or
    // a PDF file in tests): portrait, one copy, the report's margins or the
    // printer's least margins where they are wider.
    static int printGraphic(const ReportPages &pages, QPrinter &printer, const QList<int> &order,
        const PrintProgress &progress = {});
};

} // namespace Sobrela
