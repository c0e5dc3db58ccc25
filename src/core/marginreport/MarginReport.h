#pragma once

#include "core/data/SqlField.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace Sobrela {

class ReportError;
class SqlQuery;
class TRDprint;

// The margin report: the item rows of the last search, one line each under a
// page header, then the rule line and the totals of sales and sobrela. The
// main window's handlers and the command-line companion both lay it out
// here; the search runs before, and the engine's presenter shows the result.
class MarginReport
{
    Q_DECLARE_TR_FUNCTIONS(MarginReport)

public:
    // The totals as the bottom panel shows them: the captions of Label1 and
    // Label2 and the texts of Label3 and Label4.
    struct Totals
    {
        QString salesCaption;
        QString salesText;
        QString sobrelaCaption;
        QString sobrelaText;
    };

    // The item result set must have the fields of the item row.
    MarginReport(TRDprint &engine, SqlQuery &items);

    // Sets linha to 6, opens the report, places the detail line of every row
    // from the current one until the result set is past its last row, then
    // the rule line `traco` and the two totals, and closes the report
    // (Fechar, which returns when the preview is closed). A refused Abrir and
    // the page limit are told through the engine's presenter and the
    // operation goes on; any other error on the way ends the operation and
    // leaves the report open.
    void print(const QString &traco, const Totals &totals);

    // The header of a page, lines 1 to 5: the title, the period, the print
    // time, the page line with "&page&" for the page count, the column
    // titles and the rule line. The OnNewPage handler calls it with the
    // period read from its controls and the time the page is begun.
    static void placeHeader(TRDprint &engine, int Pagina, QDate firstDay, QDate lastDay,
        const QDateTime &printedAt, const QString &traco, const QLocale &locale = QLocale());

    // The line on which the next detail, rule or total line goes.
    int linha = 6;

private:
    void placeDetail();
    void advance();
    void tell(const ReportError &error);

    TRDprint &m_engine;
    SqlQuery &m_items;
    SqlField m_numped, m_dtpedido, m_cliente, m_codprod, m_descricao, m_qt, m_ptabela, m_punit,
        m_sobrela;
};

} // namespace Sobrela
