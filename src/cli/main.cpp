// sobrela-cli: the item search without a window, for scripts and checks.
#include "CliOptions.h"
#include "CommandSession.h"
#include "OfficeCommands.h"
#include "RepairTsv.h"
#include "TableOutput.h"
#include "TerminalProgress.h"

#include "core/common/NumericLocale.h"
#include "core/export/ExportFormats.h"
#include "core/export/GridExportTable.h"
#include "core/journal/JournalTsv.h"
#include "core/platform/StandardOutput.h"
#include "core/report/PrinterMapping.h"
#include "core/report/ReportOwner.h"
#include "core/report/ReportPages.h"
#include "core/report/TRDprint.h"
#include "core/search/ItemListModel.h"
#include "core/search/ItemRow.h"
#include "core/search/SearchTsvWriter.h"
#include "core/session/SalesSession.h"
#include "core/settings/ConnectionSettings.h"
#include "core/settings/ErrorText.h"
#include "core/settings/MissingServerFile.h"
#include "gridmodel/GridRowModel.h"
#include "print/ReportPrinter.h"
#include "ReportFileOutput.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

using namespace Sobrela;

namespace {

// The search as asked: for the salesperson given, or else the first of the
// list. A code that names no salesperson of the list would find nothing and
// look like an empty month: it is an error.
void runSearch(SalesSession &session, const CliOptions &options)
{
    // Stays unset when no code was given, which leaves the choice to search().
    std::optional<qint32> salesperson;
    // Loaded before the check below, which looks the code up in this list.
    session.listSalespeople();
    if (options.hasSalesperson) {
        if (!session.isListedSalesperson(options.salesperson))
            throw Error(QCoreApplication::translate("sobrela-cli", "vendedor %1 não existe")
                            .arg(options.salesperson));
        salesperson = options.salesperson;
    }
    session.search(salesperson, options.firstDay, options.lastDay, options.filter);
}

// The search through the grid's rows: the columns chosen, grouped, in the
// format asked, to standard output or a file.
void writeSearchTable(const CliOptions &options, const SalesSession &session)
{
    // Needs a search already run on the session: the totals are dereferenced below without a
    // check.
    ItemListModel items(&session.items(), ItemListModel::resultColumns());
    const ItemSearch::Totals &totals = *session.totals();
    GridRowModel rows(&items, &items);
    // The position in options.groups is the grouping level, so the first column named is the
    // outermost group, level 0.
    for (size_t level = 0; level < options.groups.size(); ++level)
        rows.groupBy(options.groups[level], static_cast<int>(level));
    std::vector<int> columns = options.columns;
    // No columns chosen means all of them, in ItemRow's order from 0 to ColumnCount - 1.
    if (columns.empty()) {
        for (int c = 0; c < ItemRow::ColumnCount; ++c)
            columns.push_back(c);
    }
    const GridExportTable table(rows, items, columns);
    // Without --formato, the search's own form for scripts: TSV with the
    // values as they are.
    const ExportFormat &format = options.exportFormat();
    ExportOptions exportOptions;
    exportOptions.separator = options.separator;
    // Any format named by the user switches formulas to Guarded; only the default form keeps AsIs.
    exportOptions.formulas
        = options.format.isEmpty() ? TextExport::Formulas::AsIs : TextExport::Formulas::Guarded;
    exportOptions.totals = { { QStringLiteral("VENDA"), totals.sales },
        { QStringLiteral("SOBRELA"), totals.sobrela } };
    exportOptions.totalLines = true;
    TableOutput::write(format, table, options.outputFile, exportOptions);
}

// Runs the search, then takes one of two routes: the plain form goes straight from the result set
// to standard output, anything else through the grid's rows in writeSearchTable().
void printSearch(const CliOptions &options)
{
    const std::unique_ptr<SalesSession> opened = CommandSession::open();
    SalesSession &session = *opened;
    runSearch(session, options);
    if (!options.plainSearch()) {
        writeSearchTable(options, session);
        return;
    }
    QFile out;
    StandardOutput::open(out);
    SearchTsvWriter::write(session.items(), *session.totals(), out);
}

// historico and desfazer: the price journal. Returns the exit status.
int runJournalCommand(const CliOptions &options)
{
    const std::unique_ptr<SalesSession> opened = CommandSession::open();
    SalesSession &session = *opened;
    QTextStream out(stdout);
    if (options.command == CliOptions::Undo) {
        // A set, so an item number given twice counts once.
        const QSet<qint64> only(options.onlyItems.cbegin(), options.onlyItems.cend());
        // False when not everything asked for was undone, which becomes exit status 1 although no
        // error is thrown.
        const bool all = JournalTsv::undo(session.journal(), options.run, only, out);
        out.flush();
        return all ? 0 : 1;
    }
    // A run number above 0 lists the items of that run; otherwise the runs of the period are
    // listed.
    if (options.run > 0)
        JournalTsv::writeItems(session.journal(), options.run, out);
    else
        JournalTsv::writeRuns(session.journal(), options.firstDay, options.lastDay, out);
    // QTextStream holds text back in its buffer, so a failed write shows in status() only after
    // the flush.
    out.flush();
    if (out.status() != QTextStream::Ok)
        throw Error(QCoreApplication::translate("sobrela-cli", "Não foi possível gravar a saída."));
    return 0;
}

// corrigir and zerar: what they would store, or, with --confirmar, what they
// stored, with the totals before and after. Returns the exit status.
int runRepairCommand(const CliOptions &options)
{
    const std::unique_ptr<SalesSession> opened = CommandSession::open();
    SalesSession &session = *opened;
    SalesSession::Repair repair;
    // Both commands share this function and differ only in this flag.
    repair.zeroing = options.command == CliOptions::Zero;
    repair.salesperson = options.salesperson;
    repair.firstDay = options.firstDay;
    repair.lastDay = options.lastDay;
    repair.filterPosition = options.filter;
    repair.onlyZero = options.onlyZero;
    repair.store = options.confirm;
    repair.withoutJournal = options.withoutJournal;
    // Declared outside the callback so that its destructor also blanks the line when repair()
    // throws; the error main() prints then starts on an empty line.
    TerminalProgress shown;
    // -1 is no real percentage, so the first call shows its line even at 0 %.
    int shownPercent = -1;
    // Captures locals by reference, so it must not be called after this function returns.
    repair.progress = [&](int done, int count) {
        // Widened to 64 bits because done * 100 overflows an int from about 21.5 million items.
        // The division rounds down: 5 of 300 gives 1, and 300 of 300 gives 100. A count of 0 is
        // taken as finished, which also avoids dividing by zero.
        const int percent = count > 0 ? int(qint64(done) * 100 / count) : 100;
        // Rewrites the terminal only when the whole percentage changes: with 300 items, two calls
        // out of three write nothing.
        if (percent == shownPercent)
            return;
        shownPercent = percent;
        shown.show(QCoreApplication::translate("sobrela-cli", "%1 de %2 itens (%3 %)")
                       .arg(done)
                       .arg(count)
                       .arg(percent));
    };
    const SalesSession::RepairOutcome outcome = session.repair(repair);
    // Blanked before the table is printed, since standard output may be the same terminal.
    shown.clear();
    QTextStream out(stdout);
    RepairTsv::write(outcome.items, outcome.before, outcome.after, out);
    out.flush();
    if (out.status() != QTextStream::Ok)
        throw Error(QCoreApplication::translate("sobrela-cli", "Não foi possível gravar a saída."));
    // Goes to standard error, after the table, so that the TSV on standard output stays parseable;
    // the exit status remains 0.
    if (outcome.keptChanged > 0)
        QTextStream(stderr) << PriceCorrection::keptMessage(outcome.keptChanged) << ".\n";
    return 0;
}

// The report written as asked, printing on a system printer included.
class ReportOutput : public ReportFileOutput
{
public:
    explicit ReportOutput(const CliOptions &options)
        : m_printer(options.printer)
    {
        pdfFile = options.pdfFile;
        // When the options ask for no output at all, the entry list goes to standard output, so
        // that the command still shows something.
        entriesFile = options.writesSomething() ? options.entriesFile : QStringLiteral("-");
        escpFile = options.escpFile;
    }

    // Writes the files first, then prints. The base class returns quietly after an engine error,
    // so failed() has to be tested again here to keep an incomplete report off the printer.
    void showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) override
    {
        ReportFileOutput::showReport(engine, pages);
        if (m_printer.isEmpty() || failed())
            return;
        // Page 1 is requested even for a lastPage() of 0, as for the ESC/P file.
        QList<int> allPages;
        for (int page = 1; page <= std::max(pages->lastPage(), 1); ++page)
            allPages << page;
        ReportPrinter::print(*pages, engine.settings, m_printer,
            PrinterMapping::familyOf(m_printer, engine.settings.Mapeamento), allPages);
    }

private:
    const QString m_printer;
};

// Searches, then lets the engine build the report and hand it to a ReportOutput. The presenter and
// the page handler must both be in place before session.printReport() runs.
void printReport(const CliOptions &options)
{
    const std::unique_ptr<SalesSession> opened = CommandSession::open();
    SalesSession &session = *opened;
    runSearch(session, options);
    TRDprint engine(std::make_shared<ReportOwner>());
    auto output = std::make_unique<ReportOutput>(options);
    // Taken before the move below, which leaves output null while the object itself stays where it
    // is, owned by the engine. The engine is a local declared earlier, so the reference can still
    // be read after printing.
    const ReportOutput &written = *output;
    engine.setPresenter(std::move(output));
    // Holds options by reference, which is enough because the engine does not outlive this call.
    engine.OnNewPage = [&options](TRDprint &sender, int Pagina) {
        SalesSession::placeReportHeader(sender, Pagina, options.firstDay, options.lastDay);
    };
    session.printReport(engine, session.reportTotals());
    // Engine errors arrive through showError() as a flag, not as an exception; throwing here turns
    // them into a failing exit status.
    if (written.failed())
        throw Error(QCoreApplication::translate(
            "sobrela-cli", "O relatório ficou incompleto e não foi gravado."));
}

} // namespace

// Parses the arguments, runs one command and turns its outcome into the exit status: 0 for
// success, 2 for a missing server file, 1 for the other failures. Commands report failure either
// by their return value or by throwing.
int main(int argc, char *argv[])
{
    // The report draws with fonts (PDF), which takes a GUI application; with
    // no display named it works on the offscreen platform.
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    // A platform already set in the environment wins. This has to come before the application
    // object is created, because QGuiApplication loads its platform plugin while it is
    // constructed.
    if (report && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application = report
        ? std::make_unique<QGuiApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(SOBRELA_VERSION));
    NumericLocale::pin();
    StandardOutput::useUtf8Streams();
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Handlers are tried in order, so the specific types stand before Error, and Error before
    // std::exception, from which it derives through std::runtime_error.
    try {
        const CliOptions options = CliOptions::parse(args);
        switch (options.command) {
        case CliOptions::Help:
            out << CliOptions::helpText();
            // The arguments include the program's name, so a size below 2 means it was called with
            // none: the help is printed but the status is 1.
            return args.size() < 2 ? 1 : 0;
        case CliOptions::Version:
            out << CliOptions::versionText();
            return 0;
        case CliOptions::Search:
            printSearch(options);
            return 0;
        case CliOptions::Report:
            if (options.allSalespeople)
                return OfficeCommands::allReports(options);
            printReport(options);
            return 0;
        case CliOptions::Summary:
            OfficeCommands::summary(options);
            return 0;
        case CliOptions::History:
        case CliOptions::Undo:
            return runJournalCommand(options);
        case CliOptions::Correct:
        case CliOptions::Zero:
            return runRepairCommand(options);
        }
        // Reached only by a command value that has no case above, since every case returns.
        return 1;
    } catch (const UsageError &usage) {
        err << "sobrela-cli: " << usage.message << '\n'
            << QCoreApplication::translate("sobrela-cli", "Try 'sobrela-cli --help'.") << '\n';
        return 1;
    } catch (const PriceJournal::Declined &declined) {
        err << declined.message() << '\n'
            << QCoreApplication::translate(
                   "sobrela-cli", "Para gravar sem registro no histórico, use --sem-historico.")
            << '\n';
        return 1;
    } catch (const MissingServerFile &missing) {
        err << missing.message() << '\n';
        return 2;
    } catch (const Error &error) {
        // The reader of a pipe took what it wanted ("| head"): nothing went wrong.
        if (StandardOutput::readerHasGone())
            return 0;
        err << ErrorText::boxText(error.message()) << '\n';
        return 1;
    } catch (const std::exception &error) {
        // Errors not raised as Error, such as std::bad_alloc, get their wording from
        // ErrorText::unexpected() first.
        err << ErrorText::boxText(ErrorText::unexpected(error)) << '\n';
        return 1;
    }
}
