#pragma once

#include "PageSelection.h"
#include "PrinterMapping.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Sobrela {

class ReportSettings;

// The print setup of one run of the program: the printer and its family, the
// preview option ("&Visualizar") and the pages and copies of the next print.
// The engine owns one and starts it at every successful Abrir. While no
// printer is known it takes the system's default printer, with its family by
// the settings' Mapeamento (the settings' Impressora when the system has no
// default); the first Abrir also takes the preview option from the settings.
// Every Abrir sets the copies back to the settings' count and the pages back
// to all (range, list and odd/even); collation and reverse order, like the
// printer, are the user's habit and stay. What the user picks in the print
// setup dialog stays until changed.
class PrintSetup
{
public:
    using PrinterSource = std::function<QString()>;

    QString printer;
    PrinterFamily family = PrinterFamily::Epson;
    bool preview = true;
    // Pages, parity, copies, collation and reverse order; currentPage is the
    // page the preview shows when the print is asked for.
    PageSelection pages;

    PrintSetup();

    // Where the system's default printer comes from; RawPrintQueue by default.
    void setDefaultPrinterSource(PrinterSource source);

    void beginReport(const ReportSettings &settings);

    // A printer picked by name, with the family its name gives.
    void choosePrinter(const QString &name, const QStringList &mapping);

    // The pages to print, one entry per printed page, copies included.
    // Throws Error with a message for the user when no printer is chosen, the
    // page list does not parse or the choice leaves no page to print.
    QList<int> printOrder(int pageCount) const;

private:
    PrinterSource m_defaultPrinter;
    bool m_started = false;
};

} // namespace Sobrela
