#pragma once

#include "core/data/SqlParam.h"
#include "core/journal/PriceJournal.h"
#include "core/journal/PriceSource.h"
#include "core/money/Money.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <memory>

namespace Sobrela {

class DbConnection;
class SqlQuery;

// The table-price correction: for every row of the item result set, or only
// for those whose table price is zero (null reads as zero), looks up the
// product's price in the order's price table, adds the payment form's
// surcharge, rounds to two decimals and stores it on the item by its code.
//
// One object is one run: it creates its three statements (qPrazo, qTab, qCor)
// on the connection and releases them when it goes, also after a failure.
// Every statement commits by itself, so a run that stops leaves the items
// already corrected as they are. Server errors are thrown as DbError.
//
// With a journal, every corrected item is one transaction: its journal row
// and its store commit together or not at all, and the run's header says how
// it ended. A journal that cannot be used leaves the walk as without one.
class PriceCorrection
{
public:
    explicit PriceCorrection(DbConnection *connection);
    ~PriceCorrection();
    PriceCorrection(const PriceCorrection &) = delete;
    PriceCorrection &operator=(const PriceCorrection &) = delete;

    static QStringList surchargeStatement();
    static QStringList datedPriceStatement();
    static QStringList standingPriceStatement();
    static QStringList updateStatement();

    // P x (1 + surcharge / 100), formed in extended precision and rounded to
    // cents with ties to even, then to the nearest double.
    static double newPrice(double price, Money surcharge);

    // The key values are bound as the item row holds them (an integer code as
    // an integer), never through their display text.
    //
    // The payment form's surcharge (percent) as PerAcresimo; 0 when the form
    // has no row, its surcharge is null or is no number, and for a null code
    // (an order without a payment form).
    Money surcharge(const SqlParam &codForma);
    // The price in three levels: the table's dated price of that day, then
    // table 0's dated price of that day, then the table's standing price;
    // 0 when none has a row.
    double price(const SqlParam &codtab, const SqlParam &codprod, QDate day);
    // Where the last price() took its price from, and the table it looked in.
    PriceSource lastSource() const { return m_source; }

    // Journals the next run() under `header`.
    void setJournal(PriceJournal *journal, const PriceJournal::RunHeader &header);
    // The journal run of the last run(); 0 when none was written.
    qint64 journalRun() const { return m_journalRun; }

    // Corrects the item on `row` of the item result set and returns the price stored.
    double correctRow(const SqlQuery &items, int row);

    // The walk. Moves the item result to each row in turn (the grid follows
    // its cursor), asks `onlyZero` afresh for every item, and after each item
    // moves to the next row and reports the 1-based number of the row now
    // current (the row count after the last). Then it asks `mayGoOn`; false
    // stops the walk after the item in hand. A result replaced or closed
    // while `progress` lets events run also stops it: the walk never reads
    // rows of another result.
    void run(SqlQuery &items, const std::function<bool()> &onlyZero,
        const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn);

    // The surcharge of the item in hand, in ten-thousandths of a percent point.
    Money PerAcresimo;

private:
    // False when it stopped before the last row.
    bool walk(SqlQuery &items, const std::function<bool()> &onlyZero,
        const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn,
        int *corrected);
    bool lookUp(
        bool dated, const SqlParam &codtab, const SqlParam &codprod, QDate day, double *price);

    std::unique_ptr<SqlQuery> qPrazo;
    std::unique_ptr<SqlQuery> qTab;
    std::unique_ptr<SqlQuery> qCor;
    DbConnection *m_connection;
    PriceSource m_source = PriceSource::None;
    SqlParam m_sourceTable;
    PriceJournal *m_journal = nullptr;
    PriceJournal::RunHeader m_header;
    qint64 m_journalRun = 0;
};

} // namespace Sobrela
