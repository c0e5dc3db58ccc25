/*
 * Keeps the user's printing choices from one report to the next. beginReport resets what belongs
 * to a single report and looks for a printer while none is known; printOrder turns the choices
 * into a page sequence or throws.
 */
#include "PrintSetup.h"

#include "core/common/Error.h"
#include "RawPrintQueue.h"
#include "ReportSettings.h"

namespace Sobrela {

PrintSetup::PrintSetup()
    : m_defaultPrinter(&RawPrintQueue::defaultPrinter)
{ }

void PrintSetup::setDefaultPrinterSource(PrinterSource source)
{
    m_defaultPrinter = std::move(source);
}

void PrintSetup::beginReport(const ReportSettings &settings)
{
    if (!m_started) {
        // A fallback: choosePrinter below overwrites this family once a default printer is found.
        family = settings.Impressora;
        preview = settings.OpcoesPreview.Preview;
        m_started = true;
    }
    // Asked again at each report until a name comes back. An empty source is skipped, since
    // calling it would throw.
    if (printer.isEmpty() && m_defaultPrinter) {
        const QString name = m_defaultPrinter();
        if (!name.isEmpty())
            choosePrinter(name, settings.Mapeamento);
    }
    pages.range = PageSelection::Range::All;
    pages.list.clear();
    pages.parity = PageSelection::Parity::All;
    pages.copies = std::max(settings.NumerodeCopias, 1);
}

void PrintSetup::choosePrinter(const QString &name, const QStringList &mapping)
{
    printer = name;
    family = PrinterMapping::familyOf(name, mapping);
}

QList<int> PrintSetup::printOrder(int pageCount) const
{
    if (printer.isEmpty())
        throw Error(QStringLiteral("Nenhuma impressora foi escolhida."));
    const QList<int> order = pages.printOrder(pageCount);
    // This happens, for example, with the list "2" and odd pages only.
    if (order.isEmpty())
        throw Error(QStringLiteral("A escolha de páginas não deixa nenhuma página para imprimir."));
    return order;
}

} // namespace Sobrela
