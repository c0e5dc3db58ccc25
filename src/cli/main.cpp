// sobrela-cli: the item search without a window, for scripts and checks.
#include "app/ConnectionSettings.h"
#include "app/ErrorText.h"
#include "app/MissingServerFile.h"
#include "report/EntryListWriter.h"
#include "report/MarginReport.h"
#include "report/PageTokens.h"
#include "report/PdfExport.h"
#include "report/PrinterMapping.h"
#include "report/ReportPages.h"
#include "report/ReportPresenter.h"
#include "report/ReportPrinter.h"
#include "report/TextPrint.h"
#include "report/TRDprint.h"
#include "browse/ItemRow.h"
#include "browse/ItemSearch.h"
#include "common/NumericLocale.h"
#include "data/DbConnection.h"
#include "data/SqlQuery.h"
#include "money/DisplayFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

#include <functional>
#include <memory>

namespace {

const char *const HelpText = R"(Usage: sobrela-cli search [options]
       sobrela-cli report [options] [--pdf FILE] [--entradas FILE] [--escp FILE]
                          [--imprimir PRINTER]

search runs the item search of Sobrela without a window and prints its result as
tab-separated text: a header line with the 17 column names, one line per item
with each value as the grid shows it (display formats and separators of the
locale taken from the environment, LANG / LC_ALL; null as empty), then the
lines "VENDA<TAB>total" and "SOBRELA<TAB>total".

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

The connection settings are read as the program reads them: porta.txt,
sys.txt and sobrela.cnf beside this executable, else in the fixed folder %1.

Options:
  --vendedor CODFUNC   salesperson code (default: the first salesperson of
                       the list, by name, among the staff flagged 'S')
  --de YYYY-MM-DD      first day of the period (default: today - 30)
  --ate YYYY-MM-DD     last day of the period (default: today)
  --faturamento F      todos | faturados | nao-faturados (default: todos)
  -h, --help           this text

Exit status: 0 on success; 1 on an error, whose text goes to standard error;
2 when sys.txt is in neither place.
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

void printSearch(const Options &options, QTextStream &out)
{
    Search search(options);
    SqlQuery &items = search.items;
    const ItemSearch::Totals &totals = search.totals;

    QStringList header;
    for (const ItemRow::Column &c : ItemRow::columns())
        header << QString::fromLatin1(c.name);
    out << header.join(QLatin1Char('\t')) << '\n';
    QStringList cells;
    for (int row = 0; row < items.recordCount(); ++row) {
        cells.clear();
        for (int f = 0; f < items.fieldCount(); ++f)
            cells << items.field(f).displayTextAt(row);
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
    out << "VENDA\t" << DisplayFormat::amount(totals.sales) << '\n';
    out << "SOBRELA\t" << DisplayFormat::amount(totals.sobrela) << '\n';
}

// The closed report written to the files asked for; engine errors to stderr.
class ReportOutput : public ReportPresenter
{
public:
    explicit ReportOutput(const Options &options) : m_options(options) { }

    void showError(const QString &message) override
    {
        QTextStream(stderr) << "sobrela-cli: " << message << '\n';
    }

    void showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages) override
    {
        if (!m_options.pdfFile.isEmpty())
            PdfExport::write(*pages, m_options.pdfFile);
        if (!m_options.entriesFile.isEmpty() || !m_options.writesSomething())
            writeEntries(*pages, m_options.entriesFile.isEmpty() ? QStringLiteral("-")
                                                                 : m_options.entriesFile);
        QList<int> allPages;
        for (int page = 1; page <= std::max(pages->lastPage(), 1); ++page)
            allPages << page;
        if (!m_options.escpFile.isEmpty())
            writeBytes(TextPrint::job(*pages, engine.settings, PrinterFamily::Epson, allPages),
                m_options.escpFile);
        if (!m_options.printer.isEmpty())
            ReportPrinter::print(*pages, engine.settings, m_options.printer,
                PrinterMapping::familyOf(m_options.printer, engine.settings.Mapeamento), allPages);
    }

private:
    static void openOutput(QFile &file, const QString &fileName)
    {
        const bool opened = fileName == QLatin1String("-")
            ? file.open(stdout, QIODevice::WriteOnly)
            : (file.setFileName(fileName), file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        if (!opened)
            throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(fileName, file.errorString()));
    }

    static void writeBytes(const QByteArray &bytes, const QString &fileName)
    {
        QFile file;
        openOutput(file, fileName);
        if (file.write(bytes) != bytes.size() || !file.flush())
            throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                            .arg(fileName, file.errorString()));
    }

    static void writeEntries(const ReportPages &pages, const QString &fileName)
    {
        const PageTokens tokens(pages.lastPage(), pages.settings().TitulodoRelatorio);
        QFile file;
        openOutput(file, fileName);
        EntryListWriter::write(pages, tokens, file);
    }

    const Options &m_options;
};

void printReport(const Options &options)
{
    Search search(options);
    TRDprint engine;
    engine.setPresenter(std::make_unique<ReportOutput>(options));
    const QString traco(96, QLatin1Char('-'));
    engine.OnNewPage = [&](TRDprint &sender, int Pagina) {
        MarginReport::placeHeader(sender, Pagina, options.firstDay, options.lastDay,
                                  QDateTime::currentDateTime(), traco);
    };
    MarginReport report(engine, search.items);
    report.print(traco,
                 { QStringLiteral("VENDA"), DisplayFormat::amount(search.totals.sales),
                   QStringLiteral("SOBRELA"), DisplayFormat::amount(search.totals.sobrela) });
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
        printSearch(parseOptions(args, false), out);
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
        err << ErrorText::boxText(QString::fromLocal8Bit(error.what())) << '\n';
        return 1;
    }
}
