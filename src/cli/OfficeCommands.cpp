/*
 * Runs two sobrela-cli commands over a period and an order filter: one table of sales totals, and
 * a batch of reports, one for each salesperson with items. Both open a session and call
 * listSalespeople() before querying. The summary goes through SalesSummaryTable to TableOutput in
 * the chosen format. The batch hands ReportBatch two callbacks, one showing progress and one
 * writing each finished report to its folders and printer, then turns the outcomes into error
 * lines and an exit status.
 */
#include "OfficeCommands.h"

#include "CliOptions.h"
#include "CommandSession.h"
#include "core/common/Error.h"
#include "core/common/SafeFileName.h"
#include "core/common/TsvField.h"
#include "core/export/ExportFormats.h"
#include "core/money/DisplayBytes.h"
#include "core/report/PrinterMapping.h"
#include "core/report/ReportPages.h"
#include "core/report/TRDprint.h"
#include "core/session/ReportBatch.h"
#include "core/session/SalesSession.h"
#include "core/summary/SalesSummaryTable.h"
#include "print/ReportPrinter.h"
#include "ReportFileOutput.h"
#include "TableOutput.h"
#include "TerminalProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace Sobrela {

namespace {

// Integer counts go into the JSON totals exactly, as amounts without decimals.
Money whole(int count)
{
    // The count is widened to qint64 before the multiplication, so the scaling is not done in int.
    // A count of 3 becomes 3 * Money::Scale.
    return Money::fromCount(qint64(count) * Money::Scale);
}

// A report's file in a folder: the code, then the name made safe ("3_Ana_Souza.pdf").
QString reportFile(const QString &folder, const ReportBatch::Salesperson &who, const char *suffix)
{
    const QString name = SafeFileName::fromText(who.name);
    QString file = QString::number(who.code);
    // A name with nothing left after the clean-up gives just the code, as in "3.pdf". The code in
    // front also keeps two salespeople with the same name from sharing a file.
    if (!name.isEmpty())
        file += QLatin1Char('_') + name;
    return QDir(folder).filePath(file + QLatin1String(suffix));
}

void requireFolder(const QString &folder)
{
    // An empty path means the option was not given and passes. The folder is not created here.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        throw Error(OfficeCommands::tr("A pasta \"%1\" não existe.").arg(folder));
}

} // namespace

void OfficeCommands::summary(const CliOptions &options)
{
    const std::unique_ptr<SalesSession> opened = CommandSession::open();
    SalesSession &session = *opened;
    session.listSalespeople();
    const SalesSummary summary
        = session.summarize(options.firstDay, options.lastDay, options.filter);
    const SalesSummaryTable table(summary);
    const ExportFormat &format = options.exportFormat();
    ExportOptions exportOptions;
    exportOptions.separator = options.separator;
    const SalesSummary::Line &t = summary.total();
    exportOptions.totals = { { SalesSummary::key(SalesSummary::Orders), whole(t.orders) },
        { SalesSummary::key(SalesSummary::Items), whole(t.items) },
        { SalesSummary::key(SalesSummary::Sales), t.sales },
        { SalesSummary::key(SalesSummary::Sobrela), t.sobrela },
        { SalesSummary::key(SalesSummary::WithoutTablePrice), whole(t.withoutTablePrice) } };
    TableOutput::write(format, table, options.outputFile, exportOptions);
}

int OfficeCommands::allReports(const CliOptions &options)
{
    // Both folders are checked before the session opens, so a wrong path ends the command before
    // any report is made.
    requireFolder(options.pdfFile);
    requireFolder(options.escpFile);
    const std::unique_ptr<SalesSession> opened = CommandSession::open();
    SalesSession &session = *opened;
    session.listSalespeople();
    const std::vector<ReportBatch::Salesperson> salespeople
        = ReportBatch::withItems(session, options.firstDay, options.lastDay, options.filter);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const int count = static_cast<int>(salespeople.size());
    TerminalProgress shown;
    const auto progress = [&](int position, const ReportBatch::Salesperson &who) {
        shown.show(tr("[%1/%2] %3").arg(position + 1).arg(count).arg(ReportBatch::label(who)));
        return true;
    };
    const auto deliver = [&](const ReportBatch::Salesperson &who, TRDprint &engine,
                             const std::shared_ptr<ReportPages> &pages) {
        QStringList targets;
        ReportFileOutput files;
        // The assignment inside the parentheses sets the path for showReport() and lists the same
        // path for the output line.
        if (!options.pdfFile.isEmpty())
            targets << (files.pdfFile = reportFile(options.pdfFile, who, ".pdf"));
        if (!options.escpFile.isEmpty())
            targets << (files.escpFile = reportFile(options.escpFile, who, ".prn"));
        files.showReport(engine, pages);
        if (!options.printer.isEmpty()) {
            QList<int> allPages;
            // Pages count from 1, and a lastPage() below 1 still asks for page 1, so the list is
            // never empty.
            for (int page = 1; page <= std::max(pages->lastPage(), 1); ++page)
                allPages << page;
            ReportPrinter::print(*pages, engine.settings, options.printer,
                PrinterMapping::familyOf(options.printer, engine.settings.Mapeamento), allPages);
            targets << options.printer;
        }
        // The progress text is removed before the result line is written, so the two do not mix on
        // a terminal. An exception from the file or printer step above skips this line altogether.
        shown.clear();
        // Tab-separated, the values escaped as the search's TSV escapes them.
        std::string line;
        DisplayBytes::appendInteger(line, who.code);
        // The fields are code, name, then the targets in the order PDF, ESC/P file, printer: 3,
        // Ana Souza, out/3_Ana_Souza.pdf.
        for (const QString &field : QStringList { who.name } + targets) {
            line += '\t';
            TsvField::append(line, field);
        }
        out << QString::fromStdString(line) << '\n';
        // Flushed for each report, so a reader of the output sees it without waiting for the rest
        // of the batch.
        out.flush();
    };
    const std::vector<ReportBatch::Outcome> outcomes = ReportBatch::run(
        session, salespeople, options.firstDay, options.lastDay, options.filter, deliver, progress);
    shown.clear();

    // Failures are listed after the whole batch. A single one makes the exit status 1, even when
    // the other reports were delivered.
    int failed = 0;
    for (const ReportBatch::Outcome &outcome : outcomes) {
        if (outcome.delivered)
            continue;
        ++failed;
        err << "sobrela-cli: " << ReportBatch::label(outcome.salesperson) << ": " << outcome.failure
            << '\n';
    }
    if (failed > 0)
        err << "sobrela-cli: "
            << tr("%1 de %2 relatórios falharam.").arg(failed).arg(outcomes.size()) << '\n';
    err.flush();
    return failed > 0 ? 1 : 0;
}

} // namespace Sobrela
