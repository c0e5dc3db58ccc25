#pragma once

#include "core/data/DbConnection.h"
#include "core/data/ReadConnection.h"
#include "core/journal/PriceJournal.h"
#include "core/marginreport/MarginReport.h"
#include "core/prices/PriceCorrection.h"
#include "core/search/ItemSearch.h"
#include "core/settings/ConnectionSettings.h"
#include "core/summary/SalesSummary.h"

#include <QDate>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace Sobrela {

class ItemListModel;
class ItemPriceEdit;
class LookupListModel;
class SalesChartData;
class SqlQuery;
class TRDprint;

// One user's work on the sales database, as the window and sobrela-cli both
// do it: the connection, the salesperson list, the item search with its
// totals, the price repairs and what the report is made of. Each front end
// only turns its controls or options into calls here and shows the results.
//
// The salesperson is chosen by value (the code). A search or zeroing
// without a chosen code takes the current salesperson of the list (see
// defaultSalesperson()).
class SalesSession : public QObject
{
    Q_OBJECT
public:
    explicit SalesSession(const ConnectionSettings &settings, QObject *parent = nullptr);
    ~SalesSession() override;

    // The primary server's connection: every write, and the reads that come
    // before a write in the same work (the correction's price look-ups, the
    // edit dialog's item, the undo's checks).
    DbConnection &connection() { return m_connection; }
    const ConnectionSettings &settings() const { return m_settings; }
    const DbConnection &connection() const { return m_connection; }
    // Reads that stand alone (searches, lists, what reports and charts are
    // made of, the history's listing): the replica named by "leitura" in the
    // [sobrela] group of sobrela.cnf when there is one (see ReadConnection),
    // the primary otherwise. A new query that only reads belongs here.
    ReadConnection &readConnection() { return m_reads; }

    // The salespeople who receive commission, by name (fields codfunc, nome),
    // and the same list as a selector shows it.
    SqlQuery &salespeople() const { return *m_salespeople; }
    LookupListModel &salespersonList() const { return *m_salespersonList; }
    void listSalespeople();
    // The first salesperson of the list; none while the list is closed or empty.
    std::optional<qint32> firstSalesperson() const;
    // Whether the list is open and holds no one.
    bool isSalespersonListEmpty() const;
    // The salesperson a front end shows as chosen. A code the list does not
    // hold is ignored. The list is positioned on it as well.
    void setCurrentSalesperson(qint32 code);
    // The salesperson of a search or zeroing without a chosen one: the
    // current salesperson, which is the list's first when it opens; 0 for an
    // empty list. Throws while the list is closed, as the list's own field
    // reports it ("<list>: Field 'codfunc' not found").
    qint32 defaultSalesperson() const;

    // The item result set (the fields of ItemRow) and the totals of the last
    // search; a failed search leaves the items closed and no totals.
    SqlQuery &items() const { return *m_items; }
    const std::optional<ItemSearch::Totals> &totals() const { return m_totals; }
    // The items as the grid shows them (ItemListModel::gridColumns()).
    ItemListModel &itemModel() const { return *m_itemModel; }
    // The number of items listed; 0 while the result is closed.
    int itemCount() const;
    // The item current in the list: its code, none while the list is closed or
    // empty; the text of one of its fields as shown, empty then (throws for a
    // field the list does not have).
    std::optional<qint64> currentItemCode() const;
    QString currentItemText(const QString &field) const;
    // Makes the listed item of that code current; stays put and returns false
    // when it is not listed.
    bool goToItem(qint64 code);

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
        int filterPosition = 0;
    };
    const std::optional<Selection> &searched() const { return m_searched; }
    // Whether the last search succeeded and its items are still open.
    bool hasSearchResult() const;
    // Lists the last search's items again from the primary when the replica
    // listed them: a repair acts on rows read where it stores. Returns
    // whether it searched again (the items and totals are new then); throws
    // as search() does.
    bool relistFromPrimary();
    // The chart of the listed items over the searched period; needs hasSearchResult().
    SalesChartData chartOfItems() const;
    // The name of a salesperson of the list; empty when the list has none by that code.
    QString salespersonName(qint32 code) const;
    // Whether the salesperson list (opened by listSalespeople()) holds that code.
    bool isListedSalesperson(qint32 code) const;

    // "Resumo por vendedor": one line per salesperson of the list (opened by
    // listSalespeople()) from one statement; throws on failure. The item
    // result is left alone.
    SalesSummary summarize(QDate firstDay, QDate lastDay, int filterPosition);
    // The chart of every listed salesperson's items together.
    SalesChartData chartOfAll(QDate firstDay, QDate lastDay, int filterPosition);

    // The correction of the listed items' table prices, walking the item
    // result set (see PriceCorrection::run), listed again from the primary
    // first when the replica listed it (see relistFromPrimary()).
    // `report`, when given, hears of every item stored.
    PriceCorrection::Outcome correctPrices(const std::function<bool()> &onlyZero,
        const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn,
        const PriceCorrection::ItemReport &report = {});
    // What the correction would store on the listed items now, item by item,
    // storing nothing; listed again from the primary first, as above.
    QList<PriceJournal::Item> previewCorrection(
        bool onlyZero, const std::function<void(int)> &progress = {});
    // Zeroes the table prices of the salesperson's items in the period;
    // returns the journal run, 0 without one.
    qint64 zeroPrices(std::optional<qint32> salesperson, QDate firstDay, QDate lastDay);
    // The items the zeroing would set to 0 now, storing nothing.
    QList<PriceJournal::Item> previewZeroing(
        std::optional<qint32> salesperson, QDate firstDay, QDate lastDay);
    // The totals of the listed items as a search would give them with these
    // items' table prices (newValue) in place of the listed ones.
    ItemSearch::Totals totalsWith(const QList<PriceJournal::Item> &prices) const;

    // A whole repair of one salesperson's period, as sobrela-cli's corrigir
    // and zerar ask for it: the search, then the correction (or the zeroing)
    // shown or stored, then the totals after it. Every read of it goes to the
    // primary, which it stores on.
    struct Repair
    {
        bool zeroing = false; // else the correction
        qint32 salesperson = 0; // must be on the salesperson list
        QDate firstDay;
        QDate lastDay;
        int filterPosition = 0; // the correction's search; the zeroing takes every order
        bool onlyZero = false; // "SOMENTE P.TABELA ZERADA"
        bool store = false; // else only what would be stored
        bool withoutJournal = false; // store even when the journal cannot be used
        // Told, as the correction walks the items (shown or stored), how many
        // of how many it has done.
        std::function<void(int done, int count)> progress;
    };
    struct RepairOutcome
    {
        // Each item shown or stored, by order and item for the zeroing,
        // walked in the grid's order for the correction.
        QList<PriceJournal::Item> items;
        ItemSearch::Totals before;
        ItemSearch::Totals after; // as the items would give, or a new search gives
        int keptChanged = 0; // items someone else changed since listed, left alone
    };
    // Throws Error for a salesperson not on the list, PriceJournal::Declined
    // when the journal cannot be used and `withoutJournal` is not set.
    RepairOutcome repair(const Repair &repair);

    // The edit of one item's table price (see ItemPriceEdit): read afresh on
    // the primary connection, stored there in one transaction with the journal.
    std::unique_ptr<ItemPriceEdit> itemPriceEdit();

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

Q_SIGNALS:
    // Reads go to the primary instead of the replica, and why (once, until the
    // replica serves a read again); an empty text when it does.
    void readNotice(const QString &message);
    // Another item became current in the list, or the list was opened or closed.
    void currentItemChanged();

private:
    qint32 salespersonCode(std::optional<qint32> chosen) const;
    void salespersonListOpened(bool active);
    void findReplica();

    const ConnectionSettings m_settings;
    DbConnection m_connection;
    ReadConnection m_reads;
    SqlQuery *m_salespeople;
    SqlQuery *m_items;
    SqlQuery *m_zeroing;
    ItemListModel *m_itemModel = nullptr;
    LookupListModel *m_salespersonList = nullptr;
    // The list's current salesperson while it is open (0 for an empty list).
    qint32 m_currentSalesperson = 0;
    std::optional<ItemSearch::Totals> m_totals;
    std::optional<Selection> m_searched;
    bool m_itemsFromReplica = false; // the replica listed them
    // What the last search listed, for the correction's journal.
    PriceJournal::RunHeader m_runHeader;
    std::unique_ptr<PriceJournal> m_journal;
    PriceJournal::Consent m_journalConsent;
};

} // namespace Sobrela
