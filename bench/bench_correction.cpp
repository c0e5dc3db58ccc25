// Correcting 5,000 listed items on a loopback server: the program's walk
// (core, with and without the price journal, and the main window's whole
// "Corrigir") against a plain C loop over Connector/C sending the same
// statements per item. Prints figures; the targets are at most 1.25 times the
// C loop's time without the journal, 1.5 times with it.

#include "core/common/NumericLocale.h"
#include "core/data/SqlQuery.h"
#include "core/journal/PriceJournal.h"
#include "core/prices/PriceCorrection.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "FormControl.h"
#include "gui/browse/MainWindow.h"
#include "TestDatabase.h"
#include "TestServer.h"

using namespace Sobrela;

extern "C" {
#include "correction_loop.h"
}

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QPushButton>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int Items = 5000;
constexpr int Rounds = 7;
const QDate FirstDay(2026, 3, 1);
const QDate LastDay(2026, 3, 31);

// 1,000 orders of five items each for salesperson 1, every item in price
// table 1 and without dated prices, so each item costs all five statements.
QByteArray benchData()
{
    return QStringLiteral(
        "set session max_recursive_iterations = 100000;"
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
        .arg(Items / 5)
        .arg(Items)
        .toLatin1();
}

// This process's own CPU time (user + system), in ms: the client's share of the work.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<bench_item> itemsOf(SqlQuery &list)
{
    std::vector<bench_item> items(static_cast<size_t>(list.recordCount()));
    const SqlField coditem = list.fieldByName(QStringLiteral("coditem"));
    const SqlField codForma = list.fieldByName(QStringLiteral("CodForma"));
    const SqlField codtab = list.fieldByName(QStringLiteral("codtab"));
    const SqlField codprod = list.fieldByName(QStringLiteral("codprod"));
    const SqlField dtpedido = list.fieldByName(QStringLiteral("dtpedido"));
    for (int row = 0; row < list.recordCount(); ++row) {
        bench_item &item = items[static_cast<size_t>(row)];
        item.coditem = coditem.largeIntAt(row);
        std::snprintf(
            item.codforma, sizeof item.codforma, "%s", qPrintable(codForma.stringAt(row)));
        std::snprintf(item.codtab, sizeof item.codtab, "%s", qPrintable(codtab.stringAt(row)));
        std::snprintf(item.codprod, sizeof item.codprod, "%s", qPrintable(codprod.stringAt(row)));
        const QDate day = dtpedido.dateAt(row);
        item.dtpedido.year = static_cast<unsigned>(day.year());
        item.dtpedido.month = static_cast<unsigned>(day.month());
        item.dtpedido.day = static_cast<unsigned>(day.day());
        item.dtpedido.time_type = MYSQL_TIMESTAMP_DATE;
    }
    return items;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    NumericLocale::pin();

    TestDatabase db(QStringLiteral("bench_correction"));
    db.exec(benchData());
    auto reset = [&db] { db.exec("update pedidoitens set ptabela = 0"); };

    auto connection = TestServer::instance().connect(db.name());
    SqlQuery list(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(list);
    ItemSearch::run(list, 1, FirstDay, LastDay, ItemSearch::AllOrders);
    const std::vector<bench_item> items = itemsOf(list);
    std::printf("items listed: %d\n", list.recordCount());

    MYSQL *mysql = mysql_init(nullptr);
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4"); // as the program's connection
    const QByteArray password = TestServer::instance().password();
    const QByteArray database = db.name().toLatin1();
    if (!mysql_real_connect(mysql, "127.0.0.1", "root", password.constData(), database.constData(),
            static_cast<unsigned>(TestServer::instance().port()), nullptr, CLIENT_FOUND_ROWS)) {
        std::fprintf(stderr, "C loop cannot connect: %s\n", mysql_error(mysql));
        return 1;
    }

    MainWindow window(db.settings());
    window.resize(1266, 680);
    window.show();
    control<QDateEdit>(window, "dt1")->setDate(FirstDay);
    control<QDateEdit>(window, "dt2")->setDate(LastDay);
    control<QPushButton>(window, "btnPesquisa")->click();
    control<QCheckBox>(window, "CheckBox1")->setChecked(false);
    QElapsedTimer searchTimer;
    searchTimer.start();
    control<QPushButton>(window, "btnPesquisa")->click();
    const double searchMs = searchTimer.nsecsElapsed() / 1e6;

    PriceJournal journal(connection.get(), db.journalName());
    if (!journal.ensureReady()) {
        std::fprintf(stderr, "journal unavailable: %s\n", qPrintable(journal.problem()));
        return 1;
    }

    std::vector<double> cLoop, core, journaled, wholeWindow;
    std::vector<double> cLoopCpu, coreCpu, journaledCpu, wholeWindowCpu;
    auto timeC = [&] {
        QElapsedTimer timer;
        const double cpu = cpuMs();
        timer.start();
        if (const unsigned error
            = correction_loop(mysql, items.data(), static_cast<int>(items.size()))) {
            std::fprintf(stderr, "C loop failed: %u\n", error);
            std::exit(1);
        }
        cLoop.push_back(timer.nsecsElapsed() / 1e6);
        cLoopCpu.push_back(cpuMs() - cpu);
    };
    auto timeCore = [&] {
        QElapsedTimer timer;
        const double cpu = cpuMs();
        timer.start();
        PriceCorrection correction(connection.get());
        correction.run(
            list, [] { return false; }, [](int) { QCoreApplication::processEvents(); },
            [] { return true; });
        core.push_back(timer.nsecsElapsed() / 1e6);
        coreCpu.push_back(cpuMs() - cpu);
    };
    auto timeJournaled = [&] {
        QElapsedTimer timer;
        const double cpu = cpuMs();
        timer.start();
        PriceCorrection correction(connection.get());
        PriceJournal::RunHeader header;
        header.salesperson = 1;
        header.firstDay = FirstDay;
        header.lastDay = LastDay;
        correction.setJournal(&journal, header);
        correction.run(
            list, [] { return false; }, [](int) { QCoreApplication::processEvents(); },
            [] { return true; });
        journaled.push_back(timer.nsecsElapsed() / 1e6);
        journaledCpu.push_back(cpuMs() - cpu);
        if (correction.journalRun() == 0) {
            std::fprintf(stderr, "the journaled run wrote no journal\n");
            std::exit(1);
        }
    };
    auto timeWindow = [&] {
        QElapsedTimer timer;
        const double cpu = cpuMs();
        timer.start();
        control<QPushButton>(window, "btnCorrigir")->click();
        wholeWindow.push_back(timer.nsecsElapsed() / 1e6);
        wholeWindowCpu.push_back(cpuMs() - cpu);
    };
    // Each round in another order, so that no contender always follows the same one.
    const std::vector<std::function<void()>> contenders
        = { timeC, timeCore, timeJournaled, timeWindow };
    for (int round = 0; round < Rounds; ++round) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            reset();
            contenders[(i + static_cast<size_t>(round)) % contenders.size()]();
        }
    }
    mysql_close(mysql);

    // On a shared machine other work only ever adds time: the fastest run of
    // each shows its own cost best. Ratios within a round (runs made moments
    // apart) are given too.
    std::vector<double> coreRatio, journaledRatio, windowRatio;
    for (int round = 0; round < Rounds; ++round) {
        const size_t r = static_cast<size_t>(round);
        coreRatio.push_back(core[r] / cLoop[r]);
        journaledRatio.push_back(journaled[r] / cLoop[r]);
        windowRatio.push_back((wholeWindow[r] - searchMs) / cLoop[r]);
    }
    auto fastest
        = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    const double c = fastest(cLoop);
    const double k = fastest(core);
    const double j = fastest(journaled);
    const double w = fastest(wholeWindow) - searchMs;
    std::printf(
        "%d items, 5 statements each, %d rounds; fastest run, then median of ratios per round\n",
        Items, Rounds);
    std::printf("  C loop over Connector/C      %8.1f ms  %6.0f items/s\n", c, Items * 1000.0 / c);
    std::printf("  PriceCorrection::run (core)  %8.1f ms  %6.0f items/s  %.2fx C  (%.2fx)\n", k,
        Items * 1000.0 / k, k / c, median(coreRatio));
    std::printf("  the same with the journal     %8.1f ms  %6.0f items/s  %.2fx C  (%.2fx)\n", j,
        Items * 1000.0 / j, j / c, median(journaledRatio));
    std::printf("  window \"Corrigir\", walk      %8.1f ms  %6.0f items/s  %.2fx C  (%.2fx)\n", w,
        Items * 1000.0 / w, w / c, median(windowRatio));
    std::printf("  window's final search        %8.1f ms\n", searchMs);
    std::printf("client CPU per item (median): C loop %.1f us, core %.1f us, journaled %.1f us, "
                "window %.1f us\n",
        median(cLoopCpu) * 1000.0 / Items, median(coreCpu) * 1000.0 / Items,
        median(journaledCpu) * 1000.0 / Items, median(wholeWindowCpu) * 1000.0 / Items);
    std::printf("target: at most 1.25x C  -> core %s\n", k / c <= 1.25 ? "met" : "MISSED");
    std::printf("target: journaled at most 1.5x C  -> core %s, window (journaled) %s\n",
        j / c <= 1.5 ? "met" : "MISSED", w / c <= 1.5 ? "met" : "MISSED");
    return 0;
}
