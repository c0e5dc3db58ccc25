#include "SalesSession.h"

#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/prices/TableZeroing.h"
#include "core/report/TRDprint.h"
#include "core/search/ItemRow.h"

#include <QDateTime>
#include <QHash>

namespace Sobrela {

SalesSession::SalesSession(const ConnectionSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_salespeople(new SqlQuery(&m_connection, QStringLiteral("qryVendedor"), this))
    , m_items(new SqlQuery(&m_connection, QStringLiteral("qryLista"), this))
    , m_zeroing(new SqlQuery(&m_connection, QStringLiteral("qryR"), this))
{
    m_connection.setBeforeConnect([this](DbConnection &c) { m_settings.apply(c); });
    m_salespeople->setSql({ QStringLiteral(
        "select codfunc, nome from cadfunc where recebecomissao='S' order by nome") });
    ItemRow::declareFields(*m_items);
}

// The queries go before the connection they run on.
SalesSession::~SalesSession()
{
    delete m_zeroing;
    delete m_items;
    delete m_salespeople;
}

void SalesSession::listSalespeople()
{
    m_salespeople->open();
}

qint32 SalesSession::salespersonCode(std::optional<qint32> chosen) const
{
    return chosen ? *chosen : ItemSearch::salespersonCode(*m_salespeople);
}

ItemSearch::Totals SalesSession::search(
    std::optional<qint32> salesperson, QDate firstDay, QDate lastDay, int filterPosition)
{
    m_totals.reset();
    m_searched.reset();
    m_runHeader = PriceJournal::RunHeader();
    m_runHeader.firstDay = firstDay;
    m_runHeader.lastDay = lastDay;
    m_runHeader.invoicing = filterPosition;
    qint32 code = 0;
    m_totals = ItemSearch::run(
        *m_items,
        [this, salesperson, &code] {
            code = salespersonCode(salesperson);
            m_runHeader.salesperson = code;
            return code;
        },
        firstDay, lastDay, filterPosition);
    m_searched = Selection { code, firstDay, lastDay };
    return *m_totals;
}

QString SalesSession::salespersonName(qint32 code) const
{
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
    const SqlField codfunc = m_salespeople->findField(QStringLiteral("codfunc"));
    if (!codfunc.isValid())
        return false;
    for (int row = 0; row < m_salespeople->recordCount(); ++row)
        if (codfunc.integerAt(row) == code)
            return true;
    return false;
}

PriceCorrection::Outcome SalesSession::correctPrices(const std::function<bool()> &onlyZero,
    const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn,
    const PriceCorrection::ItemReport &report)
{
    PriceCorrection correction(&m_connection);
    PriceJournal::RunHeader header = m_runHeader;
    header.operation = PriceJournal::Operation::Correction;
    header.onlyZero = onlyZero();
    correction.setJournal(&journal(), header);
    correction.setItemReport(report);
    return correction.run(*m_items, onlyZero, progress, mayGoOn);
}

QList<PriceJournal::Item> SalesSession::previewCorrection(bool onlyZero)
{
    QList<PriceJournal::Item> items;
    PriceCorrection correction(&m_connection);
    correction.setPreview(true);
    correction.setItemReport([&items](const PriceJournal::Item &item) { items << item; });
    correction.run(
        *m_items, [onlyZero] { return onlyZero; }, [](int) {}, [] { return true; });
    return items;
}

qint64 SalesSession::zeroPrices(std::optional<qint32> salesperson, QDate firstDay, QDate lastDay)
{
    return TableZeroing::run(
        *m_zeroing, firstDay, lastDay, salespersonCode(salesperson), &journal());
}

QList<PriceJournal::Item> SalesSession::previewZeroing(
    std::optional<qint32> salesperson, QDate firstDay, QDate lastDay)
{
    return TableZeroing::preview(m_connection, firstDay, lastDay, salespersonCode(salesperson));
}

ItemSearch::Totals SalesSession::totalsWith(const QList<PriceJournal::Item> &prices) const
{
    QHash<qint64, std::optional<double>> changed;
    for (const PriceJournal::Item &item : prices)
        changed.insert(item.coditem, item.newValue);
    const SqlField coditem = m_items->fieldByName(QStringLiteral("coditem"));
    const SqlField punit = m_items->fieldByName(QStringLiteral("punit"));
    const SqlField qt = m_items->fieldByName(QStringLiteral("qt"));
    const SqlField sobrela = m_items->fieldByName(QStringLiteral("SOBRELA"));
    ItemSearch::Totals totals;
    for (int row = 0; row < m_items->recordCount(); ++row) {
        const long double price = punit.floatAt(row);
        const long double quantity = qt.floatAt(row);
        totals.sales.addAmount(quantity * price);
        // SOBRELA as the search forms it, qt x (punit - ptabela), null with no price.
        const auto found = changed.constFind(coditem.largeIntAt(row));
        if (found == changed.cend())
            totals.sobrela.addAmount(sobrela.floatAt(row));
        else if (*found && !qt.isNullAt(row) && !punit.isNullAt(row))
            totals.sobrela.addAmount(quantity * (price - static_cast<long double>(**found)));
    }
    return totals;
}

PriceJournal &SalesSession::journal()
{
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
        m_journal->setConsent(m_journalConsent);
        if (!problem.isEmpty())
            m_journal->setUnavailable(problem);
    }
    return *m_journal;
}

void SalesSession::setJournalConsent(PriceJournal::Consent consent)
{
    m_journalConsent = std::move(consent);
    if (m_journal)
        m_journal->setConsent(m_journalConsent);
}

QString SalesSession::takeJournalWarning()
{
    return m_journal ? m_journal->takeWarning() : QString();
}

QString SalesSession::ruleLine()
{
    return QString(96, QLatin1Char('-'));
}

void SalesSession::placeReportHeader(TRDprint &engine, int page, QDate firstDay, QDate lastDay)
{
    MarginReport::placeHeader(
        engine, page, firstDay, lastDay, QDateTime::currentDateTime(), ruleLine());
}

void SalesSession::printReport(TRDprint &engine, const MarginReport::Totals &totals) const
{
    MarginReport report(engine, *m_items);
    report.print(ruleLine(), totals);
}

MarginReport::Totals SalesSession::reportTotals() const
{
    const ItemSearch::Totals totals = m_totals.value_or(ItemSearch::Totals {});
    return { tr("VENDA"), DisplayFormat::amount(totals.sales), tr("SOBRELA"),
        DisplayFormat::amount(totals.sobrela) };
}

} // namespace Sobrela
