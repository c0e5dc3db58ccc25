// The item search on 200,000 items of one salesperson: our search (fetch into
// typed storage and the two totals) against the mariadb command-line client
// running the same statement in batch mode into /dev/null, in one run on one
// private server; and the memory the result holds per row against the bytes
// of its values (numbers at 8 bytes, texts at their length).
//
// Usage: bench_itemsearch [ROWS]   (default 200000)
#include "BenchServer.h"
#include "core/common/NumericLocale.h"
#include "core/data/DbConnection.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Sobrela;

namespace {

constexpr int Salesperson = BenchServer::Salesperson;
constexpr int Repetitions = 5;

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    NumericLocale::pin();
    const int bulk = argc > 1 ? std::atoi(argv[1]) : 200000;
    BenchServer demo;
    if (!demo.start(bulk))
        return 1;
    const QString server = demo.serverDir();
    const int port = demo.port();
    const QByteArray password = demo.rootPassword();
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(-30);

    // The client gets the same statement with the values written in.
    QString text = ItemSearch::statement(0).join(QLatin1Char('\n'));
    text.replace(QStringLiteral(":cod"), QString::number(Salesperson));
    text.replace(QStringLiteral(":d1"), first.toString(Qt::ISODate).prepend(u'\'').append(u'\''));
    text.replace(QStringLiteral(":d2"), today.toString(Qt::ISODate).prepend(u'\'').append(u'\''));
    const QString sqlFile = server + QStringLiteral("/search.sql");
    QFile sql(sqlFile);
    sql.open(QIODevice::WriteOnly);
    sql.write(text.toUtf8());
    sql.close();
    const QString client = QStringLiteral("mariadb --defaults-extra-file='%1/sobrela.cnf' "
                                          "--protocol=tcp -h 127.0.0.1 -P %2 --batch beleza "
                                          "< '%3' > /dev/null")
                               .arg(server)
                               .arg(port)
                               .arg(sqlFile);

    std::vector<double> ours, theirs;
    int rows = 0;
    size_t held = 0;
    double valueBytes = 0;
    for (int rep = 0; rep < Repetitions + 1; ++rep) {
        QElapsedTimer timer;
        timer.start();
        {
            DbConnection connection;
            connection.setHost(QStringLiteral("127.0.0.1"));
            connection.setPort(port);
            connection.setPassword(password);
            SqlQuery items(&connection, QStringLiteral("qryLista"));
            ItemRow::declareFields(items);
            const ItemSearch::Totals totals = ItemSearch::run(items, Salesperson, first, today, 0);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (rep > 0) // the first run warms the server's caches for both
                ours.push_back(ms);
            rows = items.recordCount();
            held = items.result().bytesHeld();
            if (rep == 0) {
                const ResultSet &r = items.result();
                for (int c = 0; c < r.columnCount(); ++c) {
                    for (int row = 0; row < r.rowCount(); ++row) {
                        if (r.columnType(c) == FieldType::String)
                            valueBytes += r.isNull(row, c) ? 0 : r.textBytesAt(row, c).size();
                        else
                            valueBytes += 8;
                    }
                }
                std::printf("rows %d, sales %s, sobrela %s\n", rows,
                    qPrintable(DisplayFormat::amount(totals.sales)),
                    qPrintable(DisplayFormat::amount(totals.sobrela)));
            }
        }
        timer.restart();
        if (BenchServer::shell(client) != 0)
            return 1;
        if (rep > 0)
            theirs.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double a = BenchServer::median(ours), b = BenchServer::median(theirs);
    std::printf("search, fetch and totals (ours):  %8.1f ms (median of %d)\n", a, Repetitions);
    std::printf("mariadb --batch > /dev/null:      %8.1f ms (median of %d)\n", b, Repetitions);
    std::printf("ratio ours / client:              %8.2f (target <= 1.10)\n", a / b);
    std::printf("memory held per row:              %8.1f bytes; values %.1f bytes; ratio %.2f "
                "(target <= 1.50)\n",
        double(held) / rows, valueBytes / rows, double(held) / valueBytes);
    return 0;
}
