#pragma once

#include "core/data/DbConnection.h"
#include "core/journal/PriceJournal.h"
#include "core/marginreport/MarginReport.h"
#include "core/prices/PriceCorrection.h"
#include "core/search/ItemSearch.h"
#include "core/settings/ConnectionSettings.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace Sobrela {

class SqlQuery;
class TRDprint;

// One user's work on the sales database, as the window and sobrela-cli both
// do it: the connection, the salesperson list, the item search with its
// totals, the price repairs and what the report is made of. Each front end
// only turns its controls or options into calls here and shows the results.
//
// The salesperson is chosen by value (the code). A search or zeroing
// without a chosen code takes the code of the salesperson list's current
// row: 0 for an empty list, and a failure while the list is closed, as the
// list's own field reports it.
class SalesSession : public QObject
{
    Q_OBJECT
public:
    explicit SalesSession(const ConnectionSettings &settings, QObject *parent = nullptr);
    ~SalesSession() override;

    DbConnection &connection() { return m_connection; }
    const DbConnection &connection() const { return m_connection; }

    // The salespeople who receive commission, by name (fields codfunc, nome).
    SqlQuery &salespeople() const { return *m_salespeople; }
    void listSalespeople();

    // The item result set (the fields of ItemRow) and the totals of the last
    // search; a failed search leaves the items closed and no totals.
    SqlQuery &items() const { return *m_items; }
    const std::optional<ItemSearch::Totals> &totals() const { return m_totals; }

    // Runs the item search and returns its totals; throws on failure.
    ItemSearch::Totals search(
        std::optional<qint32> salesperson, QDate firstDay, QDate lastDay, int filterPosition);

    // For whom and which period the listed items were searched; none after a
    // failed search. The period picked on screen may have moved on since.
    struct Selection
    {
        qint32 salesperson = 0;
        QDate firstDay;
        QDate lastDay;
    };
    const std::optional<Selection> &searched() const { return m_searched; }
    // The name of a salesperson of the list; empty when the list has none by that code.
    QString salespersonName(qint32 code) const;
    // Whether the salesperson list (opened by listSalespeople()) holds that code.
    bool isListedSalesperson(qint32 code) const;

    // The correction of the listed items' table prices, walking the item
    // result set (see PriceCorrection::run).
    // `report`, when given, hears of every item stored.
    PriceCorrection::Outcome correctPrices(const std::function<bool()> &onlyZero,
        const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn,
        const PriceCorrection::ItemReport &report = {});
    // What the correction would store on the listed items now, item by item,
    // storing nothing.
    QList<PriceJournal::Item> previewCorrection(bool onlyZero);
    // Zeroes the table prices of the salesperson's items in the period;
    // returns the journal run, 0 without one.
    qint64 zeroPrices(std::optional<qint32> salesperson, QDate firstDay, QDate lastDay);
    // The items the zeroing would set to 0 now, storing nothing.
    QList<PriceJournal::Item> previewZeroing(
        std::optional<qint32> salesperson, QDate firstDay, QDate lastDay);
    // The totals of the listed items as a search would give them with these
    // items' table prices (newValue) in place of the listed ones.
    ItemSearch::Totals totalsWith(const QList<PriceJournal::Item> &prices) const;

    // The journal of every price the repairs store ("historico" in the
    // [sobrela] group of sobrela.cnf), made on first use. The repairs write to
    // it; where it cannot be used they go on without it only when `consent`
    // allows it, asked before anything is stored (see PriceJournal::Consent;
    // with none, nothing is stored without the journal).
    PriceJournal &journal();
    void setJournalConsent(PriceJournal::Consent consent);
    // The message about an unusable journal, the first time it is asked for
    // in this session; empty otherwise.
    QString takeJournalWarning();

    // The report: the rule line under its header and above its totals, the
    // header of a page, and the report of the listed items with the totals
    // as the front end shows them.
    static QString ruleLine();
    static void placeReportHeader(TRDprint &engine, int page, QDate firstDay, QDate lastDay);
    void printReport(TRDprint &engine, const MarginReport::Totals &totals) const;
    // The totals of the last search as the bottom panel shows them.
    MarginReport::Totals reportTotals() const;

private:
    qint32 salespersonCode(std::optional<qint32> chosen) const;

    const ConnectionSettings m_settings;
    DbConnection m_connection;
    SqlQuery *m_salespeople;
    SqlQuery *m_items;
    SqlQuery *m_zeroing;
    std::optional<ItemSearch::Totals> m_totals;
    std::optional<Selection> m_searched;
    // What the last search listed, for the correction's journal.
    PriceJournal::RunHeader m_runHeader;
    std::unique_ptr<PriceJournal> m_journal;
    PriceJournal::Consent m_journalConsent;
};

} // namespace Sobrela
