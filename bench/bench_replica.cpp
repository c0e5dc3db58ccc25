// What asking the primary for its position costs a read the replica serves:
// a salesperson's search of a few hundred items, read through the session's reads
// (the primary's @@gtid_binlog_pos, the replica's check and wait, the search
// on the replica) against the same check and search on the replica with the
// position already known, in alternating rounds of the same run, on a primary
// and its replica on loopback. Prints medians and their ratio.

#include "BenchServer.h"
#include "core/common/Error.h"
#include "core/common/NumericLocale.h"
#include "core/data/DbConnection.h"
#include "core/data/ReadConnection.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "core/session/SalesSession.h"
#include "TestDatabase.h"
#include "TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Sobrela;

namespace {

constexpr int Rounds = 400;
const QDate FirstDay(2026, 3, 1);
const QDate LastDay(2026, 3, 31);

// 60 orders of five items each for salesperson 1.
QByteArray benchData(int items)
{
    return QStringLiteral(
        "insert into cadfunc values (1, 'Ana', 'S');"
        "insert into cadcliente values (1, 'Cliente');"
        "insert into cadtabprecos values (0, 'GERAL', 1), (1, 'VAREJO', 1);"
        "insert into cadformapagamento values (1, 'A VISTA', 0), (2, '30 DIAS', 2.5);"
        "insert into cadprod (codprod, descricao, punit)"
        " with recursive n(i) as (select 1 union all select i + 1 from n where i < 200)"
        " select i, concat('Produto ', i), 1 + i / 7 from n;"
        "insert into tabprecositens (codtab, codprod, preco) select 1, codprod, punit * 0.9 from "
        "cadprod;"
        "insert into pedido"
        " with recursive n(i) as (select 1 union all select i + 1 from n where i < %1)"
        " select i, '2026-03-01' + interval (i mod 28) day, 1, 1, 1 + i mod 2, 1, 'S', 'P', null "
        "from n;"
        "insert into pedidoitens"
        " with recursive n(i) as (select 1 union all select i + 1 from n where i < %2)"
        " select i, 1 + (i - 1) div 5, 1 + i mod 200, 1, 1 + i mod 3, 10, 0 from n;"
        "analyze table pedido, pedidoitens, cadprod, tabprecositens")
        .arg(items / 5)
        .arg(items)
        .toLatin1();
}

QString position(DbConnection &primary)
{
    ResultSet rows;
    primary.run(ReadConnection::positionStatement(), {}, &rows);
    return rows.textAt(0, 0);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    NumericLocale::pin();
    const int items = argc > 1 ? std::atoi(argv[1]) : 300;
    try {
        TestServer primary(TestServer::Role::Primary);
        TestServer replica(TestServer::Role::Replica, &primary);
        TestDatabase db(QStringLiteral("bench_replica"), &primary);
        db.exec(benchData(items));
        QFile options(QDir(db.settingsDir()).filePath(QStringLiteral("sobrela.cnf")));
        if (!options.open(QIODevice::ReadOnly))
            return 1;
        db.writeSetting(QStringLiteral("sobrela.cnf"),
            options.readAll() + "leitura=127.0.0.1:" + QByteArray::number(replica.port())
                + "\nleitura_espera=2\n");
        // The data has reached the replica before anything is measured.
        SqlParam reached;
        reached.setText(position(*primary.connect()));
        SqlParam longWait;
        longWait.setDouble(120.0);
        ResultSet caughtUp;
        replica.connect()->run(QStringLiteral("select cast(master_gtid_wait(?, ?) as char)"),
            { &reached, &longWait }, &caughtUp);
        if (caughtUp.textAt(0, 0) != QLatin1String("0")) {
            std::fprintf(stderr, "the replica did not catch up\n");
            return 1;
        }

        SalesSession session(db.settings());
        session.search(1, FirstDay, LastDay, ItemSearch::AllOrders);
        DbConnection *replicaConnection = session.readConnection().replica();
        if (!session.readConnection().lastReadFromReplica() || !replicaConnection) {
            std::fprintf(stderr, "the replica did not serve the search\n");
            return 1;
        }
        // The baseline: the same check on the same connection, the position
        // known beforehand (nothing is written during the run).
        SqlQuery known(replicaConnection, QStringLiteral("qryLista"));
        ItemRow::declareFields(known);
        SqlParam waitFor;
        waitFor.setText(position(session.connection()));
        SqlParam seconds;
        seconds.setDouble(2.0);
        const auto readKnown = [&] {
            ResultSet check;
            replicaConnection->run(
                ReadConnection::replicaCheckStatement(), { &waitFor, &seconds }, &check);
            if (check.textAt(0, 0) != QLatin1String("0"))
                throw Error(QStringLiteral("the replica is behind"));
            ItemSearch::run(known, 1, FirstDay, LastDay, ItemSearch::AllOrders);
        };
        readKnown();

        std::vector<double> asked, baseline, positionAlone;
        // The read as the session makes it, through its reads, on a query of its own
        // (no grid model listening, as the baseline has none).
        SqlQuery viaReads(&session.readConnection(), QStringLiteral("qryLista"));
        ItemRow::declareFields(viaReads);
        const auto readAsked = [&] {
            ItemSearch::run(viaReads, 1, FirstDay, LastDay, ItemSearch::AllOrders);
            if (!session.readConnection().lastReadFromReplica())
                throw Error(QStringLiteral("the replica did not serve a search"));
        };
        const auto timed = [](const auto &work) {
            QElapsedTimer timer;
            timer.start();
            work();
            return timer.nsecsElapsed() / 1e6;
        };
        // Each goes first in every other round, so that neither gains by its place.
        for (int round = 0; round < Rounds; ++round) {
            if (round % 2 == 0) {
                asked.push_back(timed(readAsked));
                baseline.push_back(timed(readKnown));
            } else {
                baseline.push_back(timed(readKnown));
                asked.push_back(timed(readAsked));
            }
            positionAlone.push_back(timed([&session] { position(session.connection()); }));
        }
        const double a = BenchServer::median(asked), b = BenchServer::median(baseline);
        std::printf("rows per search:                             %8d\n", viaReads.recordCount());
        std::printf(
            "replica read, primary's position asked:      %8.3f ms (median of %d)\n", a, Rounds);
        std::printf(
            "replica read, position known (baseline):     %8.3f ms (median of %d)\n", b, Rounds);
        std::printf("ratio asked / baseline:                      %8.2f\n", a / b);
        std::printf("the position statement alone (primary):      %8.3f ms (median of %d)\n",
            BenchServer::median(positionAlone), Rounds);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
