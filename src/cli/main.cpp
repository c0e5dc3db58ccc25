// sobrela-cli: the item search without a window, for scripts and checks.
#include "app/ConnectionSettings.h"
#include "app/ErrorText.h"
#include "app/MissingServerFile.h"
#include "browse/ItemRow.h"
#include "browse/ItemSearch.h"
#include "common/NumericLocale.h"
#include "browse/SearchTsvWriter.h"
#include "data/DbConnection.h"
#include "data/SqlQuery.h"
#include "marginreport/MarginReport.h"
#include "money/DisplayFormat.h"
#include "report/PrinterMapping.h"
#include "report/ReportFileOutput.h"
#include "report/ReportOwner.h"
#include "report/ReportPages.h"
#include "report/ReportPrinter.h"
#include "report/TRDprint.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <functional>
#include <memory>

#include <unistd.h>

namespace {

const char *const HelpText = R"(Usage: sobrela-cli search [options]
       sobrela-cli report [options] [--pdf FILE] [--entradas FILE] [--escp FILE]
                          [--imprimir PRINTER]

search runs the item search of Sobrela without a window and prints its result as
tab-separated text: a header line with the 17 column names, one line per item
with each value as the grid shows it (display formats and separators of the
locale taken from the environment, LANG / LC_ALL; null as empty), then the
lines "VENDA<TAB>total" and "SOBRELA<TAB>total". In a value a tab, carriage
return, line feed and backslash are written as \t, \r, \n and \\ (as
"mariadb --batch" writes them), so that every item stays on its line.

report lays out the margin report of the same selection, as "Imprimir" does
in the program, and writes it without a window:
  --pdf FILE           the report as a PDF, the same as the preview exports
  --entradas FILE      one line per placed text, tab-separated: page, line,
                       start column, style flags in the order of TTipoFonte
                       joined with ",", alignment L/R/C, and the text with
                       its page tokens replaced (a backslash, tab, line
                       feed and carriage return written as \\, \t, \n, \r);
                       "-" for standard output
  --escp FILE          the report as the byte stream of a printer of the
                       Epson family (ESC/P, code page 850), exactly what is
                       sent to such a printer; "-" for standard output
  --imprimir PRINTER   prints the report on that system printer, as text or
                       graphics by the printer family its name gives
With none of these options the list of texts goes to standard output.
A FILE is written whole or not at all; a path that is not a regular file
(a device, a FIFO, a folder) is refused. When the report meets an error (as
the 9,999-page limit) nothing is written.

The connection settings are read as the program reads them: porta.txt,
sys.txt and sobrela.cnf beside this executable, else in the fixed folder %1.

Options:
  --vendedor CODFUNC   salesperson code (default: the first salesperson of
                       the list, by name, among the staff flagged 'S')
  --de YYYY-MM-DD      first day of the period (default: today - 30)
  --ate YYYY-MM-DD     last day of the period (default: today)
  --faturamento F      todos | faturados | nao-faturados (default: todos)
  -h, --help           this text

Exit status: 0 on success; 1 on an error, whose text goes to standard error
(a failed write on standard output included); 2 when sys.txt is in neither
place.
)";

struct Options
{
    bool hasSalesperson = false;
    qint32 salesperson = 0;
    QDate firstDay;
    QDate lastDay;
    int filter = ItemSearch::AllOrders;
    QString pdfFile; // report only
    QString entriesFile;
    QString escpFile;
    QString printer;

    bool writesSomething() const
    {
        return !pdfFile.isEmpty() || !entriesFile.isEmpty() || !escpFile.isEmpty()
            || !printer.isEmpty();
    }
};

class UsageError
{
public:
    explicit UsageError(const QString &text) : message(text) { }
    QString message;
};

QDate parseDay(const QString &text, const char *option)
{
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw UsageError(QStringLiteral("invalid date for %1: %2 (expected YYYY-MM-DD)")
                             .arg(QLatin1String(option), text));
    return day;
}

Options parseOptions(const QStringList &args, bool report)
{
    Options options;
    const QDate today = QDate::currentDate();
    options.firstDay = today.addDays(-30);
    options.lastDay = today;
    for (int i = 2; i < args.size(); ++i) {
        const QString &arg = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                throw UsageError(QStringLiteral("missing value for %1").arg(arg));
            return args[++i];
        };
        if (arg == QLatin1String("--vendedor")) {
            bool ok = false;
            const QString text = value();
            options.salesperson = text.toInt(&ok);
            if (!ok)
                throw UsageError(QStringLiteral("invalid salesperson code: %1").arg(text));
            options.hasSalesperson = true;
        } else if (arg == QLatin1String("--de")) {
            options.firstDay = parseDay(value(), "--de");
        } else if (arg == QLatin1String("--ate")) {
            options.lastDay = parseDay(value(), "--ate");
        } else if (arg == QLatin1String("--faturamento")) {
            const QString text = value();
            if (text == QLatin1String("todos"))
                options.filter = ItemSearch::AllOrders;
            else if (text == QLatin1String("faturados"))
                options.filter = ItemSearch::Invoiced;
            else if (text == QLatin1String("nao-faturados"))
                options.filter = ItemSearch::NotInvoiced;
            else
                throw UsageError(QStringLiteral("invalid --faturamento: %1").arg(text));
        } else if (report && arg == QLatin1String("--pdf")) {
            options.pdfFile = value();
        } else if (report && arg == QLatin1String("--entradas")) {
            options.entriesFile = value();
        } else if (report && arg == QLatin1String("--escp")) {
            options.escpFile = value();
        } else if (report && arg == QLatin1String("--imprimir")) {
            options.printer = value();
            if (options.printer.isEmpty())
                throw UsageError(QStringLiteral("missing printer name for --imprimir"));
        } else {
            throw UsageError(QStringLiteral("unknown option: %1").arg(arg));
        }
    }
    return options;
}

// The connection and the item search as the program runs them.
class Search
{
public:
    explicit Search(const Options &options)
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

void printSearch(const Options &options)
{
    Search search(options);
    QFile out;
    // Unbuffered: the writer hands over large chunks, and a failed write shows at once.
    if (!out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Não foi possível gravar a saída: %1").arg(out.errorString()));
    SearchTsvWriter::write(search.items, search.totals, out);
}

// The report written as asked, printing on a system printer included.
class ReportOutput : public ReportFileOutput
{
public:
    explicit ReportOutput(const Options &options)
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

void printReport(const Options &options)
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
        throw Error(QStringLiteral("O relatório ficou incompleto e não foi gravado."));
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
    NumericLocale::pin();
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString help = QString::fromUtf8(HelpText).arg(ConnectionSettings::defaultFixedDir());
    if (args.size() < 2 || args[1] == QLatin1String("-h") || args[1] == QLatin1String("--help")
        || args.contains(QLatin1String("--help"))) {
        out << help;
        return args.size() < 2 ? 1 : 0;
    }
    try {
        if (report) {
            printReport(parseOptions(args, true));
            return 0;
        }
        if (args[1] != QLatin1String("search"))
            throw UsageError(QStringLiteral("unknown command: %1").arg(args[1]));
        printSearch(parseOptions(args, false));
        return 0;
    } catch (const UsageError &usage) {
        err << "sobrela-cli: " << usage.message << "\nTry 'sobrela-cli --help'.\n";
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
