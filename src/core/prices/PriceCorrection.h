#pragma once

#include "core/data/SqlParam.h"
#include "core/journal/PriceJournal.h"
#include "core/journal/PriceSource.h"
#include "core/journal/PriceStore.h"
#include "core/money/Money.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Sobrela {

class DbConnection;
class SqlQuery;
class Transaction;

// The table-price correction: for every row of the item result set, or only
// for those whose table price is zero (null reads as zero), looks up the
// product's price in the order's price table, adds the payment form's
// surcharge, rounds to two decimals and stores it on the item by its code.
//
// One object is one run: it creates its statements (qPrazo, qTab and
// qTabItens) on the connection and releases them when it goes, also after a
// failure. It stores through a PriceStore (the journal's, when journaled).
// A run that stops leaves the items already corrected as they are. Server
// errors are thrown as DbError.
//
// An item is stored only while its table price is still what the run went
// by: the value the item list shows (or the one this run stored on it
// before), or, for an item taken because its price is zero, zero or null.
// An item another session changed since the list was read is left alone and
// counted (Outcome::keptChanged).
//
// With a journal, every corrected item is one transaction: its journal row
// (read from the item's row locked for the update) and its store commit
// together or not at all, and the run's header says how it ended. Without
// one, the store is one conditional update. A journal that cannot be used is
// gone without only where its consent allows (PriceJournal::allowStoringWithout).
// An item that meets another session's lock (a deadlock, a lock wait timeout)
// is tried again.
class PriceCorrection
{
public:
    struct Outcome
    {
        int corrected = 0; // items stored
        int keptChanged = 0; // items changed by someone else since listed, or gone
        bool stopped = false; // stopped before the last row
    };
    // "n itens alterados por outra pessoa foram mantidos"; empty for none.
    static QString keptMessage(int kept);

    explicit PriceCorrection(DbConnection *connection);
    ~PriceCorrection();
    PriceCorrection(const PriceCorrection &) = delete;
    PriceCorrection &operator=(const PriceCorrection &) = delete;

    static QStringList surchargeStatement();
    static QStringList datedPriceStatement();
    static QStringList standingPriceStatement();

    // P x (1 + surcharge / 100), formed in extended precision and rounded to
    // cents with ties to even, then to the nearest double.
    static double newPrice(double price, Money surcharge);

    // The key values are bound as the item row holds them (an integer code as
    // an integer), never through their display text.
    //
    // The payment form's surcharge (percent); 0 when the form has no row, its
    // surcharge is null or is no number, and for a null code (an order
    // without a payment form).
    Money surcharge(const SqlParam &codForma);
    // The price in three levels: the table's dated price of that day, then
    // table 0's dated price of that day, then the table's standing price;
    // 0 when none has a row.
    double price(const SqlParam &codtab, const SqlParam &codprod, QDate day);
    // Where the last price() took its price from, and the table it looked in.
    PriceSource lastSource() const { return m_source; }

    // Journals the next run() under `header`.
    void setJournal(PriceJournal *journal, const PriceJournal::RunHeader &header);
    // Told of every item a run stores (old value as listed, the price stored,
    // where it came from), after its store.
    using ItemReport = std::function<void(const PriceJournal::Item &)>;
    void setItemReport(ItemReport report) { m_report = std::move(report); }
    // Runs that only look: the same reads, each item reported as it would be
    // stored, and nothing written (no journal either).
    void setPreview(bool preview) { m_preview = preview; }
    // The journal run of the last run(); 0 when none was written.
    qint64 journalRun() const { return m_journalRun; }

    // Corrects the item on `row` of the item result set and returns the price
    // stored; none when the item was left alone, changed since it was listed
    // (with `zeroTest`: no longer zero or null) or gone.
    std::optional<double> correctRow(const SqlQuery &items, int row, bool zeroTest = false);

    // The walk. Moves the item result to each row in turn (the grid follows
    // its cursor), asks `onlyZero` afresh for every item, and after each item
    // moves to the next row and reports the 1-based number of the row now
    // current (the row count after the last). Then it asks `mayGoOn`; false
    // stops the walk after the item in hand. A result replaced or closed
    // while `progress` lets events run also stops it: the walk never reads
    // rows of another result.
    Outcome run(SqlQuery &items, const std::function<bool()> &onlyZero,
        const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn);

private:
    void walk(SqlQuery &items, const std::function<bool()> &onlyZero,
        const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn,
        Transaction *transaction, Outcome &outcome);
    // correctRow inside a journaled run's transaction, which each stored item commits.
    std::optional<double> correctRow(
        const SqlQuery &items, int row, bool zeroTest, Transaction *transaction);
    // correctRow, tried again after another session's lock got in the way.
    std::optional<double> correctItem(
        const SqlQuery &items, int row, bool zeroTest, Transaction *transaction);
    void report(const SqlQuery &items, int row, std::optional<double> before, double stored,
        Money surcharge);
    // The source as the journal keeps it: the product's own price where the
    // source table's padrao is 0 or null.
    QString reportedSource();
    bool lookUp(
        bool dated, const SqlParam &codtab, const SqlParam &codprod, QDate day, double *price);

    std::unique_ptr<SqlQuery> qPrazo;
    std::unique_ptr<SqlQuery> qTab; // the dated price
    std::unique_ptr<SqlQuery> qTabItens; // the standing price
    DbConnection *m_connection;
    PriceStore m_store; // without the journal
    PriceSource m_source = PriceSource::None;
    SqlParam m_sourceTable;
    PriceJournal *m_journal = nullptr;
    PriceJournal::RunHeader m_header;
    qint64 m_journalRun = 0;
    // What this run stored, by item: an item listed twice finds it there.
    QHash<qint64, double> m_stored;
    ItemReport m_report;
    bool m_preview = false;
    QHash<QString, bool> m_standardTables; // padrao <> 0, by table, for the reports
};

} // namespace Sobrela
