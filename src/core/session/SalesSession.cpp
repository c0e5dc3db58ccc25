/*
 * Holds the connections, queries and models behind the sales screens and runs searches, summaries,
 * price repairs and reports on them. Listing the salespeople sets the current one; a search then
 * fills the item query and records its totals, its selection and whether a replica supplied the
 * rows. Charts, corrections and reports work from that recorded state, so a search has to come
 * before them. Reads go through a connection that may use a replica, while price changes go to the
 * primary, and a correction first lists again any rows that came from the replica. The journal is
 * created at first use and shared by all price changes.
 */
#include "SalesSession.h"

#include "core/chart/SalesChartData.h"
#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/prices/ItemPriceEdit.h"
#include "core/prices/TableZeroing.h"
#include "core/report/TRDprint.h"
#include "core/search/ItemListModel.h"
#include "core/search/ItemRow.h"
#include "core/search/LookupListModel.h"
#include "core/settings/ReplicaSettings.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>

namespace Sobrela {

SalesSession::SalesSession(const ConnectionSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_reads(m_connection)
    , m_salespeople(new SqlQuery(&m_reads, QStringLiteral("qryVendedor"), this))
    , m_items(new SqlQuery(&m_reads, QStringLiteral("qryLista"), this))
    , m_zeroing(new SqlQuery(&m_connection, QStringLiteral("qryR"), this))
{
    m_connection.setBeforeConnect([this](DbConnection &c) { m_settings.apply(c); });
    // The replica is looked up just before the first read, so constructing the session does not
    // yet need its settings.
    m_reads.setBeforeFirstRead([this] { findReplica(); });
    m_reads.setNoticeHandler([this](const QString &message) { Q_EMIT readNotice(message); });
    m_salespeople->setSql({ QStringLiteral(
        "select codfunc, nome from cadfunc where recebecomissao='S' order by nome") });
    ItemRow::declareFields(*m_items);
    // The models read the fields declared above.
    m_itemModel = new ItemListModel(m_items, this);
    m_salespersonList = new LookupListModel(
        m_salespeople, QStringLiteral("codfunc"), QStringLiteral("nome"), this);
    // Qt calls slots in the order they were connected. The list model connected in its own
    // constructor above, so it has finished its reset when the session reacts to the same signal.
    connect(m_salespeople, &SqlQuery::activeChanged, this, &SalesSession::salespersonListOpened);
    connect(m_items, &SqlQuery::currentRowChanged, this, &SalesSession::currentItemChanged);
    // Opening and closing change the current item too, even where no row move is signalled.
    connect(m_items, &SqlQuery::activeChanged, this, &SalesSession::currentItemChanged);
}

// The models go before the queries they show, the queries before the
// connection they run on.
SalesSession::~SalesSession()
{
    // Left to QObject, these children would be deleted only after the session's members, the
    // connection among them, were gone. Deleting a child also removes it from its parent, so none
    // is deleted twice.
    delete m_salespersonList;
    delete m_itemModel;
    delete m_zeroing;
    delete m_items;
    delete m_salespeople;
}

void SalesSession::findReplica()
{
    // There are three outcomes: with no replica named, nothing is set; one named with faulty
    // settings is reported as unusable with the reason; otherwise a connection is handed over.
    const ReplicaSettings replica = ReplicaSettings::read(m_settings);
    if (!replica.isNamed())
        return;
    if (!replica.problem().isEmpty()) {
        m_reads.setReplicaUnusable(replica.problem());
        return;
    }
    auto connection = std::make_unique<DbConnection>();
    // The primary's settings, read afresh at every opening as the primary's
    // are, with the replica's address over them.
    connection->setBeforeConnect([settings = m_settings, replica](DbConnection &c) {
        // The order matters: the replica's values have to overwrite the primary's.
        settings.apply(c);
        replica.apply(c);
    });
    m_reads.setReplica(std::move(connection), replica.address(), replica.waitMs());
}

void SalesSession::listSalespeople()
{
    m_salespeople->open();
}

void SalesSession::salespersonListOpened(bool active)
{
    // Each opening starts again at the first salesperson in the list. A closed or empty list gives
    // 0.
    m_currentSalesperson = active ? firstSalesperson().value_or(0) : 0;
}

std::optional<qint32> SalesSession::firstSalesperson() const
{
    if (m_salespeople->isEmpty())
        return std::nullopt;
    return m_salespeople->fieldByName(QStringLiteral("codfunc")).integerAt(0);
}

bool SalesSession::isSalespersonListEmpty() const
{
    // A list not yet opened does not count as empty, so both tests are needed.
    return m_salespeople->isActive() && m_salespeople->isEmpty();
}

void SalesSession::setCurrentSalesperson(qint32 code)
{
    // With the list closed or the code not in it, the earlier choice stays.
    if (!m_salespeople->isActive() || !m_salespeople->locate(QStringLiteral("codfunc"), code))
        return;
    m_currentSalesperson = code;
}

qint32 SalesSession::defaultSalesperson() const
{
    // A closed list has no field to read the code from: it fails as reading it would.
    if (!m_salespeople->isActive())
        m_salespeople->fieldByName(QStringLiteral("codfunc"));
    return m_currentSalesperson;
}

qint32 SalesSession::salespersonCode(std::optional<qint32> chosen) const
{
    // A code given by the caller is used as it is, even 0, and does not need the list to be open.
    // Only the default does.
    return chosen ? *chosen : defaultSalesperson();
}

int SalesSession::itemCount() const
{
    return m_items->recordCount();
}

std::optional<qint64> SalesSession::currentItemCode() const
{
    // No current row: no item, rather than code 0, which could name one not listed.
    if (m_items->currentRow() < 0)
        return std::nullopt;
    return m_items->fieldByName(QStringLiteral("coditem")).asLargeInt();
}

QString SalesSession::currentItemText(const QString &field) const
{
    return m_items->fieldByName(field).displayText();
}

bool SalesSession::goToItem(qint64 code)
{
    return m_items->locate(QStringLiteral("coditem"), code);
}

ItemSearch::Totals SalesSession::search(
    std::optional<qint32> salesperson, QDate firstDay, QDate lastDay, int filterPosition)
{
    // The record of the last search is cleared before anything can fail, so old totals are never
    // paired with new rows. The run header takes the requested values at once, for the journal of
    // a later price change.
    m_totals.reset();
    m_searched.reset();
    m_itemsFromReplica = false;
    m_runHeader = PriceJournal::RunHeader();
    m_runHeader.firstDay = firstDay;
    m_runHeader.lastDay = lastDay;
    m_runHeader.invoicing = filterPosition;
    // The previous rows go first: a search that fails, here or in the
    // statement, leaves nothing listed.
    m_items->close();
    const qint32 code = salespersonCode(salesperson);
    m_runHeader.salesperson = code;
    m_totals = ItemSearch::run(*m_items, code, firstDay, lastDay, filterPosition);
    // This tells of the last read only, so it is asked before anything else reads.
    m_itemsFromReplica = m_reads.lastReadFromReplica();
    // Set last, the selection exists only when the search ran to its end.
    m_searched = Selection { code, firstDay, lastDay, filterPosition };
    return *m_totals;
}

bool SalesSession::hasSearchResult() const
{
    // Neither test is enough alone: an overflow while summing leaves the rows open without a
    // selection, and the query can be closed after a good search.
    return m_searched && m_items->isActive();
}

bool SalesSession::relistFromPrimary()
{
    // Rows that came from the primary are kept as they are, and without a complete search there is
    // nothing to repeat.
    if (!m_itemsFromReplica || !hasSearchResult())
        return false;
    // The replica's rows were current when read, but a repair goes by the
    // rows of the server it stores on, as read there now.
    const Selection searched = *m_searched;
    // The selection was copied above because search() clears m_searched at its start. The guard
    // lasts until the function returns, so it covers the whole search.
    const ReadConnection::PrimaryOnly onPrimary(m_reads);
    search(searched.salesperson, searched.firstDay, searched.lastDay, searched.filterPosition);
    return true;
}

SalesChartData SalesSession::chartOfItems() const
{
    // The selection is read unchecked, so hasSearchResult() must hold before this is called.
    return SalesChartData::fromItems(*m_items, m_searched->firstDay, m_searched->lastDay);
}

QString SalesSession::salespersonName(qint32 code) const
{
    // Unlike fieldByName, findField gives an invalid field when the list is closed, so the result
    // is then an empty name and not an error.
    const SqlField codfunc = m_salespeople->findField(QStringLiteral("codfunc"));
    const SqlField nome = m_salespeople->findField(QStringLiteral("nome"));
    if (!codfunc.isValid() || !nome.isValid())
        return QString();
    for (int row = 0; row < m_salespeople->recordCount(); ++row)
        if (codfunc.integerAt(row) == code)
            return nome.stringAt(row);
    return QString();
}

bool SalesSession::isListedSalesperson(qint32 code) const
{
    // A closed list answers false here, so open it first where the difference matters.
    const SqlField codfunc = m_salespeople->findField(QStringLiteral("codfunc"));
    if (!codfunc.isValid())
        return false;
    for (int row = 0; row < m_salespeople->recordCount(); ++row)
        if (codfunc.integerAt(row) == code)
            return true;
    return false;
}

SalesSummary SalesSession::summarize(QDate firstDay, QDate lastDay, int filterPosition)
{
    // A query of its own keeps the session's listed items and their totals as they are.
    SqlQuery rows(&m_reads, QStringLiteral("qryResumo"));
    return SalesSummary::run(rows, *m_salespeople, firstDay, lastDay, filterPosition);
}

SalesChartData SalesSession::chartOfAll(QDate firstDay, QDate lastDay, int filterPosition)
{
    // This too runs beside the item list, and the query ends with the function once the chart data
    // is built.
    SqlQuery rows(&m_reads, QStringLiteral("qryGrafico"));
    rows.setSql(SalesSummary::itemStatement(filterPosition));
    rows.paramByName(QStringLiteral("d1")).setDate(firstDay);
    rows.paramByName(QStringLiteral("d2")).setDate(lastDay);
    rows.open();
    return SalesChartData::fromItems(rows, firstDay, lastDay);
}

PriceCorrection::Outcome SalesSession::correctPrices(const std::function<bool()> &onlyZero,
    const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn,
    const PriceCorrection::ItemReport &report)
{
    // Listing again comes first because it runs a search, which rewrites m_runHeader; the header
    // is copied only afterwards. The copy keeps the operation and the zero filter out of the
    // session's own header.
    relistFromPrimary();
    PriceCorrection correction(&m_connection);
    PriceJournal::RunHeader header = m_runHeader;
    header.operation = PriceJournal::Operation::Correction;
    header.onlyZero = onlyZero();
    correction.setJournal(&journal(), header);
    correction.setItemReport(report);
    // The condition is passed on as a function, so the run can ask it again, whereas the header
    // holds the answer given at the start.
    return correction.run(*m_items, onlyZero, progress, mayGoOn);
}

QList<PriceJournal::Item> SalesSession::previewCorrection(
    bool onlyZero, const std::function<void(int)> &progress)
{
    relistFromPrimary();
    QList<PriceJournal::Item> items;
    PriceCorrection correction(&m_connection);
    // This is the same walk as a real correction, in preview mode and without a journal; the items
    // it reports are the result.
    correction.setPreview(true);
    correction.setItemReport([&items](const PriceJournal::Item &item) { items << item; });
    correction.run(
        *m_items, [onlyZero] { return onlyZero; },
        [&progress](int row) {
            // The caller may pass an empty function, which must not be called.
            if (progress)
                progress(row);
        },
        [] { return true; });
    return items;
}

qint64 SalesSession::zeroPrices(std::optional<qint32> salesperson, QDate firstDay, QDate lastDay)
{
    // The number returned is the journal's run, by which repair() fetches the changed items; 0
    // means there is none to fetch.
    return TableZeroing::run(
        *m_zeroing, firstDay, lastDay, salespersonCode(salesperson), &journal());
}

QList<PriceJournal::Item> SalesSession::previewZeroing(
    std::optional<qint32> salesperson, QDate firstDay, QDate lastDay)
{
    // The preview reads on the primary connection directly, where the zeroing would store.
    return TableZeroing::preview(m_connection, firstDay, lastDay, salespersonCode(salesperson));
}

ItemSearch::Totals SalesSession::totalsWith(const QList<PriceJournal::Item> &prices) const
{
    // The hash is keyed by item code, so a code that appears twice keeps its last price. Listed
    // items not in the hash count with their listed SOBRELA.
    QHash<qint64, std::optional<double>> tablePrices;
    for (const PriceJournal::Item &item : prices)
        tablePrices.insert(item.coditem, item.newValue);
    return ItemSearch::sum(*m_items, tablePrices);
}

SalesSession::RepairOutcome SalesSession::repair(const Repair &repair)
{
    // What it lists is what it stores over, and what it shows of it: all of
    // it as the primary has it now, the replica left out.
    const ReadConnection::PrimaryOnly onPrimary(m_reads);
    // The guard above is made before this opening and lives to the end of the repair, so the list,
    // both searches and the previews all come under it.
    listSalespeople();
    if (!isListedSalesperson(repair.salesperson))
        throw Error(tr("vendedor %1 não existe").arg(repair.salesperson));
    // Nothing is stored without the journal unless asked for.
    const bool withoutJournal = repair.withoutJournal;
    // The consent is set on the session and stays in force after the repair.
    setJournalConsent([withoutJournal](const QString &) { return withoutJournal; });
    RepairOutcome outcome;
    outcome.before
        = search(repair.salesperson, repair.firstDay, repair.lastDay, repair.filterPosition);
    // The walk reports the row it moved to after each item: counted here instead.
    const int count = itemCount();
    // The total is taken from the search above and remains right during the correction, because
    // rows already read from the primary are not listed again. With three items the caller sees 1
    // of 3, 2 of 3, 3 of 3.
    int done = 0;
    const auto progress = [&repair, &done, count](int) {
        if (repair.progress)
            repair.progress(++done, count);
    };
    // Without storing, the later totals are worked out from the listed rows and the planned
    // prices. A second search would only find the old prices.
    if (!repair.store) {
        outcome.items = repair.zeroing
            ? previewZeroing(repair.salesperson, repair.firstDay, repair.lastDay)
            : previewCorrection(repair.onlyZero, progress);
        outcome.after = totalsWith(outcome.items);
        return outcome;
    }
    if (repair.zeroing) {
        // Read just before, for a zeroing stored without the journal (which
        // may also give out only when its run begins).
        outcome.items = previewZeroing(repair.salesperson, repair.firstDay, repair.lastDay);
        // A run number of 0 keeps the items previewed above as the result.
        if (const qint64 run = zeroPrices(repair.salesperson, repair.firstDay, repair.lastDay)) {
            // Exactly the items the zeroing changed, as its journal took them.
            outcome.items = journal().items(run);
            // This gives the items the order of the search, by order number and then item code. An
            // item without an order number sorts as 0.
            std::sort(outcome.items.begin(), outcome.items.end(),
                [](const PriceJournal::Item &a, const PriceJournal::Item &b) {
                    return std::make_pair(a.numped.value_or(0), a.coditem)
                        < std::make_pair(b.numped.value_or(0), b.coditem);
                });
        }
    } else {
        const bool onlyZero = repair.onlyZero;
        QList<PriceJournal::Item> &stored = outcome.items;
        // The items are collected through the report callback as the walk goes on, and the run's
        // own result supplies only keptChanged.
        outcome.keptChanged
            = correctPrices([onlyZero] { return onlyZero; }, progress, [] { return true; },
                [&stored](const PriceJournal::Item &item) {
                    stored << item;
                }).keptChanged;
    }
    // The search is repeated so that the later totals and the listed rows show what is now stored.
    outcome.after
        = search(repair.salesperson, repair.firstDay, repair.lastDay, repair.filterPosition);
    return outcome;
}

std::unique_ptr<ItemPriceEdit> SalesSession::itemPriceEdit()
{
    // The caller owns the edit, but it works on the session's connection and journal and so must
    // not outlive the session.
    auto edit = std::make_unique<ItemPriceEdit>(&m_connection);
    edit->setJournal(&journal());
    return edit;
}

PriceJournal &SalesSession::journal()
{
    // If the database name cannot be read, the journal is still created, under the default name,
    // and marked unavailable with the reason. Callers therefore get an object in either case. A
    // consent set earlier is handed over here.
    if (!m_journal) {
        QString name;
        QString problem;
        try {
            name = m_settings.journalDatabase();
        } catch (const Error &error) {
            name = PriceJournal::defaultDatabase();
            problem = error.message();
        }
        m_journal = std::make_unique<PriceJournal>(&m_connection, name);
        m_journal->setReadConnection(&m_reads);
        m_journal->setConsent(m_journalConsent);
        if (!problem.isEmpty())
            m_journal->setUnavailable(problem);
    }
    return *m_journal;
}

void SalesSession::setJournalConsent(PriceJournal::Consent consent)
{
    // The consent is kept as well as passed on, since the journal may not exist yet.
    m_journalConsent = std::move(consent);
    if (m_journal)
        m_journal->setConsent(m_journalConsent);
}

QString SalesSession::takeJournalWarning()
{
    // Asking for a warning does not create the journal; without one the text is empty.
    return m_journal ? m_journal->takeWarning() : QString();
}

QString SalesSession::ruleLine()
{
    // Page header and report body both use this line, so their rules have the same width.
    return QString(96, QLatin1Char('-'));
}

void SalesSession::placeReportHeader(TRDprint &engine, int page, QDate firstDay, QDate lastDay)
{
    // The time is taken at each call, so the pages of a long report can carry different times.
    MarginReport::placeHeader(
        engine, page, firstDay, lastDay, QDateTime::currentDateTime(), ruleLine());
}

void SalesSession::printReport(TRDprint &engine, const MarginReport::Totals &totals) const
{
    // The report prints the rows of the last search, and the totals given should come from that
    // search too.
    MarginReport report(engine, *m_items);
    report.print(ruleLine(), totals);
}

MarginReport::Totals SalesSession::reportTotals() const
{
    // Without a completed search the totals are those of an empty Totals, so this can be called at
    // any time.
    const ItemSearch::Totals totals = m_totals.value_or(ItemSearch::Totals {});
    return { tr("VENDA"), DisplayFormat::amount(totals.sales), tr("SOBRELA"),
        DisplayFormat::amount(totals.sobrela) };
}

} // namespace Sobrela
