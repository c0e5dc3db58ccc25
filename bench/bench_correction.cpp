// Correcting 5,000 listed items on a loopback server: the program's walk
// (core, with and without the price journal, and the main window's whole
// "Corrigir", journaled) against plain C loops over Connector/C sending the
// same statements per item, without and with the journal. Prints figures; the
// targets are at most 1.25 times the C loop's time without the journal, and
// 1.25 times the journaled C loop's with it.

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

// Keep this a multiple of five: the data makes Items / 5 orders, and item i belongs to order 1 +
// (i - 1) div 5, so item 5000 falls in order 1000.
constexpr int Items = 5000;
constexpr int Rounds = 9;
const QDate FirstDay(2026, 3, 1);
const QDate LastDay(2026, 3, 31);

// 1,000 orders of five items each for salesperson 1, every item in price
// table 1 and without dated prices, so each item costs all five statements.
QByteArray benchData()
{
    // The recursion limit is raised first because the last insert counts up to Items. Order dates
    // are 1 March plus 0 to 27 days, so they all lie between FirstDay and LastDay and the search
    // can list every item.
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
    // RUSAGE_SELF covers all threads of this process but not the server's. Seconds and
    // microseconds are both brought to milliseconds: 1 s and 250,000 us give 1250.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Takes a copy, so sorting leaves the caller's figures in round order, which the ratios depend on.
// The list must not be empty; nine rounds give index 4.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Copies the listed rows into the plain structs the C loops read, in list order, so that those
// loops touch no Qt types while they are timed.
std::vector<bench_item> itemsOf(SqlQuery &list)
{
    // The elements start zeroed, so the time parts of each date that are not set below stay 0.
    std::vector<bench_item> items(static_cast<size_t>(list.recordCount()));
    const SqlField coditem = list.fieldByName(QStringLiteral("coditem"));
    const SqlField codForma = list.fieldByName(QStringLiteral("CodForma"));
    const SqlField codtab = list.fieldByName(QStringLiteral("codtab"));
    const SqlField codprod = list.fieldByName(QStringLiteral("codprod"));
    const SqlField dtpedido = list.fieldByName(QStringLiteral("dtpedido"));
    for (int row = 0; row < list.recordCount(); ++row) {
        bench_item &item = items[static_cast<size_t>(row)];
        item.coditem = coditem.largeIntAt(row);
        // snprintf cuts a text that is too long for its array and still terminates it.
        std::snprintf(
            item.codforma, sizeof item.codforma, "%s", qPrintable(codForma.stringAt(row)));
        std::snprintf(item.codtab, sizeof item.codtab, "%s", qPrintable(codtab.stringAt(row)));
        std::snprintf(item.codprod, sizeof item.codprod, "%s", qPrintable(codprod.stringAt(row)));
        const QDate day = dtpedido.dateAt(row);
        item.dtpedido.year = static_cast<unsigned>(day.year());
        item.dtpedido.month = static_cast<unsigned>(day.month());
        item.dtpedido.day = static_cast<unsigned>(day.day());
        // Marks the value as a date without a time of day for Connector/C.
        item.dtpedido.time_type = MYSQL_TIMESTAMP_DATE;
    }
    return items;
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the QApplication, which picks its platform when it is built. A value
    // already set is kept, so the window can still be shown on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    NumericLocale::pin();

    TestDatabase db(QStringLiteral("bench_correction"));
    db.exec(benchData());
    // Puts every price back to 0, so that each run has all the items to store again and
    // checkAllStored can tell which were missed.
    auto reset = [&db] { db.exec("update pedidoitens set ptabela = 0"); };

    auto connection = TestServer::instance().connect(db.name());
    SqlQuery list(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(list);
    // This one search supplies four of the contenders' runs and more: the C loops get its rows
    // through items, and the two core contenders walk list itself.
    ItemSearch::run(list, 1, FirstDay, LastDay, ItemSearch::AllOrders);
    const std::vector<bench_item> items = itemsOf(list);
    std::printf("items listed: %d\n", list.recordCount());

    MYSQL *mysql = mysql_init(nullptr);
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4"); // as the program's connection
    const QByteArray password = TestServer::instance().password();
    const QByteArray database = db.name().toLatin1();
    // CLIENT_FOUND_ROWS makes an update report the rows it matched rather than those it changed.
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
    // Only this second search is timed, with CheckBox1 cleared. Its single figure is later
    // subtracted from every run of the window.
    QElapsedTimer searchTimer;
    searchTimer.start();
    control<QPushButton>(window, "btnPesquisa")->click();
    const double searchMs = searchTimer.nsecsElapsed() / 1e6;

    PriceJournal journal(connection.get(), db.journalName());
    // Checked before anything is timed, because four of the six contenders write to the journal.
    if (!journal.ensureReady()) {
        std::fprintf(stderr, "journal unavailable: %s\n", qPrintable(journal.problem()));
        return 1;
    }

    // Every contender stores every item: a price left at 0 would mean items
    // were found changed and skipped, which would make it look faster.
    auto checkAllStored = [&db](const char *who) {
        if (db.value(QStringLiteral("select count(*) from pedidoitens where ptabela = 0")) != 0.0) {
            std::fprintf(stderr, "%s left items unstored\n", who);
            std::exit(1);
        }
    };
    // Each round adds one entry to ms and one to cpu, so an index in them is the round number;
    // ratio() pairs two contenders by it.
    struct Contender
    {
        const char *name;
        std::function<void()> run;
        std::vector<double> ms, cpu;
    };
    // The name is quoted with backticks because it goes into the C loop's statements as text.
    const QByteArray journalItens = "`" + db.journalName().toLatin1() + "`.itens";
    PriceJournal::RunHeader header;
    header.salesperson = 1;
    header.firstDay = FirstDay;
    header.lastDay = LastDay;
    // The order matters: the reports below pick contenders by index, 0 to 5. The lambdas capture
    // by reference, so the connections, the journal, the window and the lists must outlive the
    // rounds.
    std::vector<Contender> contenders {
        { "C loop",
            [&] {
                if (const unsigned error
                    = correction_loop(mysql, items.data(), static_cast<int>(items.size()))) {
                    std::fprintf(stderr, "C loop failed: %u\n", error);
                    std::exit(1);
                }
            },
            {}, {} },
        { "C loop, journaled",
            [&] {
                // Opening and finishing the journal run lie inside the timed call, so their cost
                // counts for the C loop.
                const qint64 run = journal.beginRun(header);
                if (const unsigned error = correction_loop_journaled(mysql, items.data(),
                        static_cast<int>(items.size()), journalItens.constData(), run, 0)) {
                    std::fprintf(stderr, "journaled C loop failed: %u\n", error);
                    std::exit(1);
                }
                journal.finishRun(run, PriceJournal::Ending::Complete, Items);
            },
            {}, {} },
        // The writes as they went before: the store and the commit each a
        // round trip of its own.
        { "C, store apart",
            [&] {
                const qint64 run = journal.beginRun(header);
                // The last argument is 1 here and 0 in the contender above; the rest of the two
                // calls is the same.
                if (const unsigned error = correction_loop_journaled(mysql, items.data(),
                        static_cast<int>(items.size()), journalItens.constData(), run, 1)) {
                    std::fprintf(stderr, "journaled C loop failed: %u\n", error);
                    std::exit(1);
                }
                journal.finishRun(run, PriceJournal::Ending::Complete, Items);
            },
            {}, {} },
        { "core",
            [&] {
                // No journal is set on this object, which is what separates this contender from
                // the next. The event processing done in the callback is part of the measured
                // time.
                PriceCorrection correction(connection.get());
                correction.run(
                    list, [] { return false; }, [](int) { QCoreApplication::processEvents(); },
                    [] { return true; });
            },
            {}, {} },
        { "core, journaled",
            [&] {
                PriceCorrection correction(connection.get());
                correction.setJournal(&journal, header);
                const PriceCorrection::Outcome outcome = correction.run(
                    list, [] { return false; }, [](int) { QCoreApplication::processEvents(); },
                    [] { return true; });
                // A run without a journal number, or with fewer than all 5000 items corrected,
                // would not be comparable with the C loop, so the benchmark ends.
                if (correction.journalRun() == 0 || outcome.corrected != Items) {
                    std::fprintf(stderr, "the journaled run stored %d items\n", outcome.corrected);
                    std::exit(1);
                }
            },
            {}, {} },
        { "window, journaled", [&] { control<QPushButton>(window, "btnCorrigir")->click(); }, {},
            {} },
    };
    // Each round in another order, so that no contender always follows the same one.
    for (int round = 0; round < Rounds; ++round) {
        for (size_t i = 0; i < contenders.size(); ++i) {
            // Rotates the starting point: round 0 goes 0, 1, 2, 3, 4, 5 and round 1 goes 1, 2, 3,
            // 4, 5, 0. With six contenders the order repeats from round 6.
            Contender &c = contenders[(i + static_cast<size_t>(round)) % contenders.size()];
            // Done before the clock and the CPU reading start, as is the window's refresh below,
            // so neither counts.
            reset();
            // The window's list shows the prices as they are now, as a user's would.
            if (std::strcmp(c.name, "window, journaled") == 0)
                control<QPushButton>(window, "btnPesquisa")->click();
            QElapsedTimer timer;
            const double cpu = cpuMs();
            timer.start();
            c.run();
            double ms = timer.nsecsElapsed() / 1e6;
            if (std::strcmp(c.name, "window, journaled") == 0)
                ms -= searchMs; // its final search
            c.ms.push_back(ms);
            // CPU time is taken whole; the subtraction above applies to the elapsed time only.
            c.cpu.push_back(cpuMs() - cpu);
            // Runs after both figures are stored, so the counting query is not measured.
            checkAllStored(c.name);
        }
    }
    mysql_close(mysql);

    // On a shared machine other work only ever adds time: the fastest run of
    // each shows its own cost best. Ratios within a round (runs made moments
    // apart) are given too, as medians.
    auto fastest
        = [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); };
    // Gives two answers: the ratio of the fastest runs as the result, and the median of the ratios
    // per round through the pointer. With a at 12, 10, 15 and b at 10, 10, 10, the result is 10 /
    // 10 = 1.0 and the median of 1.2, 1.0 and 1.5 is 1.2.
    auto ratio = [&](const Contender &a, const Contender &b, double *medianRatio) {
        std::vector<double> perRound;
        for (int round = 0; round < Rounds; ++round)
            perRound.push_back(a.ms[static_cast<size_t>(round)] / b.ms[static_cast<size_t>(round)]);
        *medianRatio = median(perRound);
        return fastest(a.ms) / fastest(b.ms);
    };
    const Contender &plainC = contenders[0];
    const Contender &journaledC = contenders[1];
    std::printf("%d items, every price level looked up, %d rounds; fastest run, items/s, "
                "ratio of fastest runs (median of ratios per round)\n",
        Items, Rounds);
    for (const Contender &c : contenders) {
        // The rates come from milliseconds: a fastest run of 2500 ms is 5000 * 1000 / 2500 = 2000
        // items/s, and a median of 500 ms of CPU is 500 * 1000 / 5000 = 100 us per item.
        const double f = fastest(c.ms);
        std::printf("  %-20s %8.1f ms %6.0f items/s  CPU %5.1f us/item", c.name, f,
            Items * 1000.0 / f, median(c.cpu) * 1000.0 / Items);
        // "C, store apart" writes the journal too, but its name lacks the word, so it is
        // recognised by its place in the list. Moving it means changing this index.
        const bool isJournaled
            = std::strstr(c.name, "journaled") != nullptr || &c == &contenders[2];
        const Contender &base = isJournaled ? journaledC : plainC;
        // Compared by address, so that a base is not set against itself.
        if (&c != &base) {
            double m = 0;
            const double r = ratio(c, base, &m);
            std::printf("  %.2fx %s (%.2fx)", r, isJournaled ? "journaled C" : "C", m);
        }
        if (&c != &plainC) {
            double m = 0;
            const double r = ratio(c, plainC, &m);
            std::printf("  %.2fx C (%.2fx)", r, m);
        }
        std::printf("\n");
    }
    std::printf("  window's final search %8.1f ms (left out above)\n", searchMs);
    double m = 0;
    // Below 1 means that sending the store and the commit together was faster.
    const double together = ratio(journaledC, contenders[2], &m);
    std::printf(
        "store and commit in one request: %.2fx the time of each apart (%.2fx)\n", together, m);
    // The targets by the median of the ratios per round: on a shared machine a
    // single fast or slow run says less than runs made moments apart.
    double coreRatio = 0, journaledRatio = 0, windowRatio = 0;
    // Only the median written through the pointer is used here; the returned ratio of the fastest
    // runs is dropped. Indexes 3, 4 and 5 are core, core journaled and the window.
    ratio(contenders[3], plainC, &coreRatio);
    ratio(contenders[4], journaledC, &journaledRatio);
    ratio(contenders[5], journaledC, &windowRatio);
    std::printf("target: core at most 1.25x C -> %.2fx %s\n", coreRatio,
        coreRatio <= 1.25 ? "met" : "MISSED");
    std::printf("target: journaled walk at most 1.25x journaled C -> core %.2fx %s, window %.2fx "
                "%s\n",
        journaledRatio, journaledRatio <= 1.25 ? "met" : "MISSED", windowRatio,
        windowRatio <= 1.25 ? "met" : "MISSED");
    // A missed target shows only in the printed text; the exit status stays 0. It is 1 when the
    // setup or a contender fails.
    return 0;
}
