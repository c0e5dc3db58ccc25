// The summary by salesperson on 1,000,000 items of 50 salespeople: ours (one
// statement, every item row fetched and added with the money addition) against
// the mariadb command-line client fetching the same rows in batch mode into
// /dev/null, in turn, in one run on one private server; and the server's own
// GROUP BY of the same rows (sums in DECIMAL, no rows sent), the lower limit
// of any summary that sums on the server.
//
// Usage: bench_summary [ROWS] [SALESPEOPLE] [REPETITIONS]   (defaults 1000000, 50, 5)
#include "BenchServer.h"
#include "core/common/NumericLocale.h"
#include "core/data/DbConnection.h"
#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/summary/SalesSummary.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Sobrela;

namespace {

// The salespeople get consecutive codes from here: 50 of them take 1001 to 1050.
constexpr int FirstCode = 1001;

// The statement as the client gets it: the period's values written in.
QString withPeriod(QStringList lines, QDate first, QDate last)
{
    QString text = lines.join(QLatin1Char('\n'));
    // The quotes are added here because the markers stand bare in the statement: 1 March 2026 goes
    // in as '2026-03-01'.
    text.replace(QStringLiteral(":d1"), first.toString(Qt::ISODate).prepend(u'\'').append(u'\''));
    text.replace(QStringLiteral(":d2"), last.toString(Qt::ISODate).prepend(u'\'').append(u'\''));
    return text;
}

} // namespace

// Starts the server, moves the bulk items to the listed salespeople, writes both statements to
// files for the client, then times the three ways one after another in every round. Any failure
// ends the program with 1 before figures are printed.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    NumericLocale::pin();
    const int bulk = argc > 1 ? std::atoi(argv[1]) : 1000000;
    // At least 1, since this is the divisor that spreads the items below.
    const int salespeople = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    // At least 1, so that the medians have a value to work on after the warming round.
    const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    BenchServer demo;
    if (!demo.start(bulk))
        return 1;
    const QString server = demo.serverDir();
    // Read once, so that all rounds and all three ways cover the same period even if midnight
    // passes during the run.
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(-30);

    const auto connect = [&demo](DbConnection &connection) {
        connection.setHost(QStringLiteral("127.0.0.1"));
        connection.setPort(demo.port());
        connection.setPassword(demo.rootPassword());
        connection.setDatabase(QStringLiteral("beleza"));
    };

    // The bulk items go to the salespeople of the list, the same number each
    // within one; the demo's own staff leave the list.
    {
        // Lives only in this block, so the connection is gone before the timing starts.
        DbConnection admin;
        connect(admin);
        // The order matters: everyone is first taken off the list, then the new salespeople go in
        // with 'S'. The other way round, they would be switched off too.
        QByteArray script = "update cadfunc set recebecomissao = 'N';\n"
                            "insert into cadfunc (codfunc, nome, recebecomissao) values ";
        // Builds one insert of many rows. The first is (1001, 'Vendedor 01', 'S'), and every later
        // one brings its own leading comma.
        for (int i = 0; i < salespeople; ++i)
            script += QStringLiteral("%1(%2, 'Vendedor %3', 'S')")
                          .arg(i ? QStringLiteral(", ") : QString())
                          .arg(FirstCode + i)
                          .arg(i + 1, 2, 10, QLatin1Char('0'))
                          .toUtf8();
        // The remainder picks the salesperson: with 50 of them, item 100 goes to 1001 and item 149
        // to 1050. Only items of the bulk salesperson move. The analyze follows because the update
        // changes how codfunc is distributed, which the optimizer's statistics should reflect.
        script += QStringLiteral(";\nupdate pedidoitens set codfunc = %1 + coditem mod %2 "
                                 "where codfunc = %3;\nanalyze table pedidoitens, pedido;\n")
                      .arg(FirstCode)
                      .arg(salespeople)
                      .arg(BenchServer::Salesperson)
                      .toUtf8();
        try {
            admin.runScript(script);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "bench_summary: %s\n", error.what());
            return 1;
        }
    }

    const QString rowsFile = server + QStringLiteral("/summary.sql");
    QStringList grouped = SalesSummary::statement(0);
    // Looks for the whole line, spaces included, so this text must stay identical to the line in
    // SalesSummary's statement.
    const int from = grouped.indexOf(
        QStringLiteral("from tabprecositens,pedidoitens, cadprod , cadcliente,pedido"));
    // Only the select list is new; from the "from" line on, the summary's own joins and conditions
    // are kept, so the server groups the rows the other two ways fetch. A null or zero ptabela
    // adds 0 to the two guarded sums and 1 to the last one, which counts such items.
    grouped = QStringList {
        QStringLiteral("select pedidoitens.codfunc, count(distinct pedido.numped), count(*), "
                       "sum(pedidoitens.qt*pedidoitens.punit), "
                       "sum(pedidoitens.qt*(pedidoitens.punit-pedidoitens.ptabela)), "
                       "sum(if(pedidoitens.ptabela<>0, pedidoitens.qt*pedidoitens.ptabela, 0)), "
                       "sum(if(pedidoitens.ptabela<>0, "
                       "pedidoitens.qt*(pedidoitens.punit-pedidoitens.ptabela), 0)), "
                       "sum(coalesce(pedidoitens.ptabela, 0) = 0)")
    } + grouped.mid(from);
    // Overwrites the statement's last line, so that line must not carry a condition.
    grouped.last() = QStringLiteral("group by pedidoitens.codfunc;");
    const QString groupFile = server + QStringLiteral("/grouped.sql");
    if (!BenchServer::writeFile(
            rowsFile, withPeriod(SalesSummary::statement(0), first, today).toUtf8())
        || !BenchServer::writeFile(groupFile, withPeriod(grouped, first, today).toUtf8()))
        return 1;
    // %1 and %2 are filled here; %3 stays open and takes the statement file in each round. The
    // client accepts --defaults-extra-file only as its first option.
    const QString client = QStringLiteral("mariadb --defaults-extra-file='%1/sobrela.cnf' "
                                          "--protocol=tcp -h 127.0.0.1 -P %2 --batch beleza "
                                          "< '%3' > /dev/null")
                               .arg(server)
                               .arg(demo.port());

    std::vector<double> ours, theirs, groupBy;
    int lines = 0;
    int items = 0;
    Money sales;
    // Runs one round more than asked for: with 5 repetitions, rep goes from 0 to 5 and round 0 is
    // not counted.
    for (int rep = 0; rep <= repetitions; ++rep) {
        QElapsedTimer timer;
        timer.start();
        {
            // Connecting, reading the list, adding up and disconnecting all fall inside the
            // timing, just as the client's time includes its own start and connection.
            DbConnection connection;
            connect(connection);
            SqlQuery list(&connection, QStringLiteral("qryVendedor"));
            list.setSql({ QStringLiteral(
                "select codfunc, nome from cadfunc where recebecomissao='S' order by nome") });
            SqlQuery rows(&connection, QStringLiteral("qryResumo"));
            try {
                list.open();
                const SalesSummary summary = SalesSummary::run(rows, list, first, today, 0);
                // Overwritten in every round; the figures printed are those of the last one.
                lines = int(summary.lines().size());
                items = summary.total().items;
                sales = summary.total().sales;
            } catch (const std::exception &error) {
                std::fprintf(stderr, "bench_summary: %s\n", error.what());
                return 1;
            }
        }
        const double a = timer.nsecsElapsed() / 1e6;
        const double b = BenchServer::timedShell(client.arg(rowsFile));
        const double c = BenchServer::timedShell(client.arg(groupFile));
        // A negative time is how timedShell reports a failed command.
        if (b < 0 || c < 0) {
            std::fprintf(stderr, "bench_summary: the mariadb client failed\n");
            return 1;
        }
        if (rep == 0) // the first round warms the server's caches for all three
            continue;
        ours.push_back(a);
        theirs.push_back(b);
        groupBy.push_back(c);
    }
    std::printf("salespeople %d, item rows %d, sales %s\n", lines, items,
        qPrintable(DisplayFormat::amount(sales)));
    const double a = BenchServer::median(ours), b = BenchServer::median(theirs),
                 c = BenchServer::median(groupBy);
    std::printf(
        "summary, rows fetched and added (ours): %8.1f ms (median of %d)\n", a, repetitions);
    std::printf("mariadb --batch, same rows > /dev/null:  %8.1f ms\n", b);
    std::printf("mariadb --batch, server GROUP BY:        %8.1f ms (the lower limit)\n", c);
    // Times of 1100 ms against 1000 ms would give 1.10, just on the target.
    std::printf("ratio ours / client rows:                %8.2f (target <= 1.10)\n", a / b);
    std::printf("ratio ours / GROUP BY:                   %8.2f\n", a / c);
    return 0;
}
