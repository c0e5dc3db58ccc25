// sobrela-cli: the item search without a window, for scripts and checks.
#include "CliOptions.h"

#include "core/common/NumericLocale.h"
#include "core/common/OutputFile.h"
#include "core/data/DbConnection.h"
#include "core/data/SqlQuery.h"
#include "core/export/GridExportTable.h"
#include "core/export/JsonExport.h"
#include "core/export/TextExport.h"
#include "core/export/XlsxExport.h"
#include "core/marginreport/MarginReport.h"
#include "core/money/DisplayFormat.h"
#include "core/report/PrinterMapping.h"
#include "core/report/ReportFileOutput.h"
#include "core/report/ReportOwner.h"
#include "core/report/ReportPages.h"
#include "core/report/TRDprint.h"
#include "core/search/ItemListModel.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "core/search/SearchTsvWriter.h"
#include "core/settings/ConnectionSettings.h"
#include "core/settings/ErrorText.h"
#include "core/settings/MissingServerFile.h"
#include "grid/model/GridRowModel.h"
#include "print/ReportPrinter.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <functional>
#include <memory>

#include <unistd.h>

using namespace Sobrela;

namespace {

// The connection and the item search as the program runs them.
class Search
{
public:
    explicit Search(const CliOptions &options)
        : settings(ConnectionSettings::forApplication())
        , salespeople(&connection, QStringLiteral("qryVendedor"))
        , items(&connection, QStringLiteral("qryLista"))
    {
        connection.setBeforeConnect([this](DbConnection &c) { settings.apply(c); });
        ItemRow::declareFields(items);
        std::function<qint32()> code = [&options] { return options.salesperson; };
        if (!options.hasSalesperson) {
            salespeople.setSql({ QStringLiteral(
                "select codfunc, nome from cadfunc where recebecomissao='S' order by nome") });
            salespeople.open();
            code = [this] { return ItemSearch::salespersonCode(salespeople); };
        }
        totals = ItemSearch::run(items, code, options.firstDay, options.lastDay, options.filter);
    }

    const ConnectionSettings settings;
    DbConnection connection;
    SqlQuery salespeople;
    SqlQuery items;
    ItemSearch::Totals totals;
};

// The search through the grid's rows: the columns chosen, grouped, in the
// format asked, to standard output or a file.
void writeSearchTable(const CliOptions &options, Search &search)
{
    ItemListModel items(&search.items, ItemListModel::resultColumns());
    GridRowModel rows(&items, &items);
    for (size_t level = 0; level < options.groups.size(); ++level)
        rows.groupBy(options.groups[level], static_cast<int>(level));
    std::vector<int> columns = options.columns;
    if (columns.empty()) {
        for (int c = 0; c < ItemRow::ColumnCount; ++c)
            columns.push_back(c);
    }
    const GridExportTable table(rows, items, columns);
    const auto writeTo = [&](QIODevice &device) {
        if (options.format == QLatin1String("csv")) {
            TextExport::writeCsv(table, device);
        } else if (options.format == QLatin1String("json")) {
            JsonExport::write(table, device,
                { { QStringLiteral("VENDA"), search.totals.sales },
                    { QStringLiteral("SOBRELA"), search.totals.sobrela } });
        } else {
            TextExport::writeTsv(table, device, true);
            const QByteArray closing = "VENDA\t"
                + DisplayFormat::amount(search.totals.sales).toUtf8() + "\nSOBRELA\t"
                + DisplayFormat::amount(search.totals.sobrela).toUtf8() + '\n';
            if (device.write(closing) != closing.size())
                throw Error(QCoreApplication::translate(
                    "sobrela-cli", "Não foi possível gravar a saída: %1")
                                .arg(device.errorString()));
        }
    };
    if (options.format == QLatin1String("xlsx")) {
        XlsxExport::write(table, options.outputFile);
    } else if (!options.outputFile.isEmpty()) {
        OutputFile::write(options.outputFile, writeTo);
    } else {
        QFile out;
        if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw Error(
                QCoreApplication::translate("sobrela-cli", "Não foi possível gravar a saída: %1")
                    .arg(out.errorString()));
        writeTo(out);
    }
}

void printSearch(const CliOptions &options)
{
    Search search(options);
    if (!options.plainSearch()) {
        writeSearchTable(options, search);
        return;
    }
    QFile out;
    // Unbuffered: the writer hands over large chunks, and a failed write shows at once.
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(
            QCoreApplication::translate("sobrela-cli", "Não foi possível gravar a saída: %1")
                .arg(out.errorString()));
    SearchTsvWriter::write(search.items, search.totals, out);
}

// The report written as asked, printing on a system printer included.
class ReportOutput : public ReportFileOutput
{
public:
    explicit ReportOutput(const CliOptions &options)
        : m_printer(options.printer)
    {
        pdfFile = options.pdfFile;
        entriesFile = options.writesSomething() ? options.entriesFile : QStringLiteral("-");
        escpFile = options.escpFile;
    }

    void showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) override
    {
        ReportFileOutput::showReport(engine, pages);
        if (m_printer.isEmpty() || failed())
            return;
        QList<int> allPages;
        for (int page = 1; page <= std::max(pages->lastPage(), 1); ++page)
            allPages << page;
        ReportPrinter::print(*pages, engine.settings, m_printer,
            PrinterMapping::familyOf(m_printer, engine.settings.Mapeamento), allPages);
    }

private:
    const QString m_printer;
};

void printReport(const CliOptions &options)
{
    Search search(options);
    TRDprint engine(std::make_shared<ReportOwner>());
    auto output = std::make_unique<ReportOutput>(options);
    const ReportOutput &written = *output;
    engine.setPresenter(std::move(output));
    const QString traco(96, QLatin1Char('-'));
    engine.OnNewPage = [&](TRDprint &sender, int Pagina) {
        MarginReport::placeHeader(
            sender, Pagina, options.firstDay, options.lastDay, QDateTime::currentDateTime(), traco);
    };
    MarginReport report(engine, search.items);
    report.print(traco,
        { QStringLiteral("VENDA"), DisplayFormat::amount(search.totals.sales),
            QStringLiteral("SOBRELA"), DisplayFormat::amount(search.totals.sobrela) });
    if (written.failed())
        throw Error(QCoreApplication::translate(
            "sobrela-cli", "O relatório ficou incompleto e não foi gravado."));
}

} // namespace

int main(int argc, char *argv[])
{
    // The report draws with fonts (PDF), which takes a GUI application; with
    // no display named it works on the offscreen platform.
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    if (report && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> application = report
        ? std::make_unique<QGuiApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(SOBRELA_VERSION));
    NumericLocale::pin();
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        const CliOptions options = CliOptions::parse(args);
        switch (options.command) {
        case CliOptions::Help:
            out << CliOptions::helpText();
            return args.size() < 2 ? 1 : 0;
        case CliOptions::Version:
            out << CliOptions::versionText();
            return 0;
        case CliOptions::Search:
            printSearch(options);
            return 0;
        case CliOptions::Report:
            printReport(options);
            return 0;
        }
        return 1;
    } catch (const UsageError &usage) {
        err << "sobrela-cli: " << usage.message << '\n'
            << QCoreApplication::translate("sobrela-cli", "Try 'sobrela-cli --help'.") << '\n';
        return 1;
    } catch (const MissingServerFile &missing) {
        err << missing.message() << '\n';
        return 2;
    } catch (const Error &error) {
        err << ErrorText::boxText(error.message()) << '\n';
        return 1;
    } catch (const std::exception &error) {
        err << ErrorText::boxText(ErrorText::unexpected(error)) << '\n';
        return 1;
    }
}
