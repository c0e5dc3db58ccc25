// Runs the table-price correction end to end as the window does (search,
// correct every listed item through the session, journaled, search again),
// in a host program that leaves the C library's locale as the environment
// sets it: LC_NUMERIC is not pinned here, so the core's own conversions must
// hold under any locale. The settings files lie in the folder given; prints
// the LC_NUMERIC in force, then the run's outcome.
//
//   sobrela_correction_host SETTINGS_DIR CODFUNC YYYY-MM-DD YYYY-MM-DD [--somente-zerada]
//
// --somente-zerada repairs only the table prices that are zero, as the
// window does with "SOMENTE P.TABELA ZERADA" ticked. Nothing is stored
// without the price journal.
#include "core/session/SalesSession.h"
#include "core/settings/ConnectionSettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QTextStream>

#include <clocale>
#include <exception>

using namespace Sobrela;

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool onlyZeroed = args.size() == 6 && args[5] == QLatin1String("--somente-zerada");
    if (args.size() != 5 && !onlyZeroed) {
        err << "usage: sobrela_correction_host SETTINGS_DIR CODFUNC FIRST LAST "
               "[--somente-zerada]\n";
        return 2;
    }
    try {
        SalesSession session(ConnectionSettings(args[1], args[1]));
        const qint32 salesperson = args[2].toInt();
        const QDate first = QDate::fromString(args[3], Qt::ISODate);
        const QDate last = QDate::fromString(args[4], Qt::ISODate);
        session.listSalespeople();
        session.search(salesperson, first, last, ItemSearch::AllOrders);
        const PriceCorrection::Outcome outcome = session.correctPrices(
            [onlyZeroed] { return onlyZeroed; }, [](int) {}, [] { return true; });
        session.search(salesperson, first, last, ItemSearch::AllOrders);
        out << "LC_NUMERIC=" << std::setlocale(LC_NUMERIC, nullptr) << '\n'
            << "corrected=" << outcome.corrected << " kept=" << outcome.keptChanged << '\n';
        return 0;
    } catch (const std::exception &error) {
        err << QString::fromUtf8(error.what()) << '\n';
        return 1;
    }
}
