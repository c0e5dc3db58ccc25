/*
 * Chooses between a raw text job and graphic printing by printer family, and prepares the page
 * layout for the latter. Both ways return the number of pages printed.
 */
#include "ReportPrinter.h"

#include "core/common/Error.h"
#include "core/report/GraphicPrint.h"
#include "core/report/RawPrintQueue.h"
#include "core/report/ReportPages.h"
#include "core/report/ReportSettings.h"
#include "core/report/TextPrint.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace Sobrela {

int ReportPrinter::print(const ReportPages &pages, const ReportSettings &printing,
    const QString &printer, PrinterFamily family, const QList<int> &order,
    const PrintProgress &progress)
{
    // Told before the pages are made, not after.
    RawPrintQueue::check(printer);
    const QString title = pages.settings().TitulodoRelatorio;
    if (TextPrint::handles(family)) {
        int printed = 0;
        // The whole job is built in memory before the queue gets it, so an exception while
        // building sends nothing.
        const QByteArray job = TextPrint::job(pages, printing, family, order, progress, &printed);
        RawPrintQueue::print(printer, title, job);
        return printed;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        throw Error(QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(printer));
    QPrinter device(info, QPrinter::HighResolution);
    return printGraphic(pages, device, order, progress);
}

// Changes the caller's printer: its document name, copy count and page layout stay set afterwards.
int ReportPrinter::printGraphic(const ReportPages &pages, QPrinter &printer,
    const QList<int> &order, const PrintProgress &progress)
{
    const ReportSettings &s = pages.settings();
    printer.setDocName(s.TitulodoRelatorio);
    printer.setCopyCount(1);
    printer.setFullPage(false);
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    // Millimetres must be set before minimumMargins is read, as it answers in the layout's current
    // units. Each side takes the larger value: a report margin of 3 with a printer minimum of 5
    // becomes 5.
    layout.setUnits(QPageLayout::Millimeter);
    const QMarginsF least = layout.minimumMargins();
    layout.setMargins(QMarginsF(std::max(s.Margens.Esquerda, least.left()),
        std::max(s.Margens.Superior, least.top()), std::max(s.Margens.Direita, least.right()),
        std::max(s.Margens.Inferior, least.bottom())));
    printer.setPageLayout(layout);
    return GraphicPrint::print(pages, order, printer, progress);
}

} // namespace Sobrela
