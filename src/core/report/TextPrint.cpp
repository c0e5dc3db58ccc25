/*
 * Builds a print job in memory as one byte string. The sequences of the printer family are chosen
 * first, so a malformed custom byte list throws before a page is made; a writer then opens the
 * job, adds the pages and closes it. Nothing is sent from here: the caller receives the bytes.
 */
#include "TextPrint.h"

#include "EscpWriter.h"
#include "PageTokens.h"
#include "ReportPages.h"
#include "ReportSettings.h"

namespace Sobrela {

bool TextPrint::handles(PrinterFamily family)
{
    return family == PrinterFamily::Epson || family == PrinterFamily::Rima
        || family == PrinterFamily::Custom;
}

EscpSequences TextPrint::sequences(
    PrinterFamily family, const ReportPages &pages, const ReportSettings &printing)
{
    const ReportSettings &shape = pages.settings();
    if (family == PrinterFamily::Custom)
        return EscpSequences::custom(printing.ImpressoraPersonalizada, shape.linesPerInch());
    return EscpSequences::epson(shape.TamanhoQteLinhas, shape.linesPerInch());
}

QByteArray TextPrint::job(const ReportPages &pages, const ReportSettings &printing,
    PrinterFamily family, const QList<int> &order, const PrintProgress &progress, int *printed)
{
    const EscpWriter writer(sequences(family, pages, printing),
        printing.Acentuacao == ReportSettings::Acentos::SemAcento ? CodePage850::Accents::Strip
                                                                  : CodePage850::Accents::Keep);
    const PageTokens tokens(pages.lastPage(), pages.settings().TitulodoRelatorio);
    QByteArray out = writer.startOfJob();
    const int total = static_cast<int>(order.size());
    int done = 0;
    while (done < total) {
        out += writer.page(pages, order[done], tokens);
        ++done;
        // Asked after the page is appended, so a stop at done = 2 of 5 leaves two pages in the job
        // and 2 in printed.
        if (progress && !progress(done, total))
            break;
    }
    // Stands after the loop so that a stopped job, or one with an empty order, is closed as well.
    out += writer.endOfJob();
    if (printed)
        *printed = done;
    return out;
}

} // namespace Sobrela
