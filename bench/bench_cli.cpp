// sobrela-cli search on 200,000 items of one salesperson, end to end into
// /dev/null, against the mariadb command-line client printing the same
// statement in batch mode into /dev/null: both as whole processes, in turn, on
// one private server, the medians and their ratio.
//
// Usage: bench_cli [ROWS] [PAIRS] [SOBRELA_CLI]
//        (defaults 200000, 7 and the sobrela-cli of this build)
#include "BenchServer.h"
#include "core/common/NumericLocale.h"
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    NumericLocale::pin();
    const int bulk = argc > 1 ? std::atoi(argv[1]) : 200000;
    // At least one pair is measured, even for 0 or text that is no number, since the medians need
    // a figure.
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    BenchServer demo;
    if (!demo.start(bulk))
        return 1;
    const QString server = demo.serverDir();
    const QString bin = QCoreApplication::applicationDirPath();
    const QByteArray port = QByteArray::number(demo.port());
    const QByteArray password = demo.rootPassword();
    const QDate today = QDate::currentDate();
    const QDate first = today.addDays(-30);

    // The companion installed as an office installs it: beside its settings.
    const QString install = demo.workDir() + QStringLiteral("/install");
    const QString cli = install + QStringLiteral("/sobrela-cli");
    // Without a third argument the program is looked up relative to this benchmark's own folder,
    // not the current directory.
    const QString built
        = argc > 3 ? QString::fromLocal8Bit(argv[3]) : bin + QStringLiteral("/../bin/sobrela-cli");
    // The chain stops at the first step that fails. The folder has to exist before the copy, and
    // QFile::copy does not overwrite, which holds here because the run's temporary folder is new.
    if (!QDir().mkpath(install) || !QFile::copy(built, cli)
        || !BenchServer::writeFile(install + QStringLiteral("/sys.txt"), "127.0.0.1\n")
        || !BenchServer::writeFile(install + QStringLiteral("/porta.txt"), port + '\n')
        || !BenchServer::writeFile(install + QStringLiteral("/sobrela.cnf"),
            "[client]\nuser=root\npassword=\"" + password + "\"\ndatabase=beleza\n")) {
        std::fprintf(stderr, "bench_cli: cannot install sobrela-cli in %s\n", qPrintable(install));
        return 1;
    }
    // The file holds the root password, so only its owner may read or write it.
    QFile::setPermissions(
        install + QStringLiteral("/sobrela.cnf"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The client gets the same statement with the values written in.
    QString text = ItemSearch::statement(0).join(QLatin1Char('\n'));
    // Each replace changes every occurrence of its placeholder. The dates need their quotes added
    // here because the text goes to the client as plain SQL: 1 March 2026 becomes '2026-03-01'.
    text.replace(QStringLiteral(":cod"), QString::number(Salesperson));
    text.replace(QStringLiteral(":d1"), first.toString(Qt::ISODate).prepend(u'\'').append(u'\''));
    text.replace(QStringLiteral(":d2"), today.toString(Qt::ISODate).prepend(u'\'').append(u'\''));
    const QString sqlFile = server + QStringLiteral("/search.sql");
    if (!BenchServer::writeFile(sqlFile, text.toUtf8()))
        return 1;
    // The password reaches the client through the option file and so stays off its command line.
    // The client reads the server folder's file, not the copy written for the install.
    const QString client = QStringLiteral("mariadb --defaults-extra-file='%1/sobrela.cnf' "
                                          "--protocol=tcp -h 127.0.0.1 -P %2 --batch beleza "
                                          "< '%3' > /dev/null")
                               .arg(server, QString::fromLatin1(port), sqlFile);
    const QString ours = QStringLiteral("'%1' search --vendedor %2 --de %3 --ate %4 > /dev/null")
                             .arg(cli)
                             .arg(Salesperson)
                             .arg(first.toString(Qt::ISODate), today.toString(Qt::ISODate));

    std::vector<double> oursMs, theirsMs, ratios;
    // One round more than asked: with 7 pairs the loop runs 0 to 7 and drops round 0, leaving
    // seven figures in each list.
    for (int pair = 0; pair <= pairs; ++pair) {
        const double a = BenchServer::timedShell(ours);
        const double b = BenchServer::timedShell(client);
        // A failed command is timed as a negative number, which would distort the medians, so the
        // whole benchmark ends instead.
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "bench_cli: a command failed\n");
            return 1;
        }
        if (pair == 0) // the first pair warms the server's caches for both
            continue;
        oursMs.push_back(a);
        theirsMs.push_back(b);
        // Kept per pair because the two summaries can differ. With ours 100, 110, 120 and theirs
        // 100, 100, 150, the medians give 110 / 100 = 1.10, while the pairs give 1.0, 1.1 and 0.8,
        // whose median is 1.0.
        ratios.push_back(a / b);
    }
    const char *locale = std::getenv("LC_ALL");
    // A non-empty LC_ALL is named first, then LANG if it is set at all, then "C".
    std::printf("rows %d, locale %s, %d pairs in turn\n", bulk,
        locale && *locale         ? locale
            : std::getenv("LANG") ? std::getenv("LANG")
                                  : "C",
        pairs);
    std::printf(
        "sobrela-cli search > /dev/null:  %8.1f ms (median)\n", BenchServer::median(oursMs));
    std::printf(
        "mariadb --batch > /dev/null:     %8.1f ms (median)\n", BenchServer::median(theirsMs));
    std::printf("ratio of the medians:            %8.2f (target <= 1.10)\n",
        BenchServer::median(oursMs) / BenchServer::median(theirsMs));
    std::printf("median of the pairs' ratios:     %8.2f\n", BenchServer::median(ratios));
    return 0;
}
