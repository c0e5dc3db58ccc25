// sobrela-cli: the item search without a window, for scripts and checks.
#include "app/ConnectionSettings.h"
#include "app/ErrorText.h"
#include "app/MissingServerFile.h"
#include "browse/ItemRow.h"
#include "browse/ItemSearch.h"
#include "data/DbConnection.h"
#include "data/SqlQuery.h"
#include "money/DisplayFormat.h"

#include <QCoreApplication>
#include <QTextStream>

#include <functional>

namespace {

const char *const HelpText = R"(Usage: sobrela-cli search [options]

Runs the item search of Sobrela without a window and prints its result as
tab-separated text: a header line with the 17 column names, one line per item
with each value as the grid shows it (display formats and separators of the
locale taken from the environment, LANG / LC_ALL; null as empty), then the
lines "VENDA<TAB>total" and "SOBRELA<TAB>total".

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

Options parseOptions(const QStringList &args)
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
        } else {
            throw UsageError(QStringLiteral("unknown option: %1").arg(arg));
        }
    }
    return options;
}

void printSearch(const Options &options, QTextStream &out)
{
    DbConnection connection;
    const ConnectionSettings settings = ConnectionSettings::forApplication();
    connection.setBeforeConnect([&settings](DbConnection &c) { settings.apply(c); });

    SqlQuery salespeople(&connection, QStringLiteral("qryVendedor"));
    SqlQuery items(&connection, QStringLiteral("qryLista"));
    ItemRow::declareFields(items);
    std::function<qint32()> code = [&options] { return options.salesperson; };
    if (!options.hasSalesperson) {
        salespeople.setSql({ QStringLiteral(
            "select codfunc, nome from cadfunc where recebecomissao='S' order by nome") });
        salespeople.open();
        code = [&salespeople] { return ItemSearch::salespersonCode(salespeople); };
    }
    const ItemSearch::Totals totals =
        ItemSearch::run(items, code, options.firstDay, options.lastDay, options.filter);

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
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
        if (args[1] != QLatin1String("search"))
            throw UsageError(QStringLiteral("unknown command: %1").arg(args[1]));
        printSearch(parseOptions(args), out);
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
