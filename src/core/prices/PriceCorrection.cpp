/*
 * Recalculates the table price of the rows in an item result set and stores it item by item. run()
 * chooses between a journaled walk in chained transactions and a plain one; walk() visits the
 * rows, correctItem() repeats an item after a lock conflict, and correctRow() joins surcharge,
 * price lookup and rounding before it stores. price() leaves its source in members that the store
 * and the report read afterwards, so it must come first for each item. The prices stored so far
 * are kept for the length of a run, for items listed more than once.
 */
#include "PriceCorrection.h"

#include "core/data/DbConnection.h"
#include "core/data/DbError.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/data/Transaction.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScopeGuard>

#include <cmath>

namespace Sobrela {

PriceCorrection::PriceCorrection(DbConnection *connection)
    : qPrazo(std::make_unique<SqlQuery>(connection, QStringLiteral("qPrazo")))
    , qTab(std::make_unique<SqlQuery>(connection, QStringLiteral("qTab")))
    , qTabItens(std::make_unique<SqlQuery>(connection, QStringLiteral("qTabItens")))
    , m_connection(connection)
    , m_store(connection)
{
    qPrazo->setSql(surchargeStatement());
    // Each price statement parsed once for the run, not for every lookup.
    qTab->setSql(datedPriceStatement());
    qTabItens->setSql(standingPriceStatement());
}

PriceCorrection::~PriceCorrection() = default;

QStringList PriceCorrection::surchargeStatement()
{
    return { QStringLiteral("select Acrescimo from cadformapagamento"),
        QStringLiteral("where CodForma=:codForma") };
}

// The table's own price counts only where padrao is not 0; with 0 or null the product's punit is
// taken. Even then variacaopreco must have a row for that table, product and day, or the statement
// finds nothing.
QStringList PriceCorrection::datedPriceStatement()
{
    return { QStringLiteral(
                 "select IF(cadtabprecos.padrao<>0, variacaopreco.preco, cadprod.punit ) PRECO"),
        QStringLiteral("from variacaopreco, cadtabprecos, cadprod"),
        QStringLiteral("where cadtabprecos.codtab=:codtab"),
        QStringLiteral("and cadprod.codprod=:codprod"),
        QStringLiteral("AND variacaopreco.CodTab = cadtabprecos.CodTab"),
        QStringLiteral("and variacaopreco.codprod = cadprod.codprod"),
        QStringLiteral("and variacaopreco.dtpreco=:dtpreco") };
}

// The same choice by padrao as in the dated statement, but from tabprecositens, which is asked
// without a day.
QStringList PriceCorrection::standingPriceStatement()
{
    return { QStringLiteral(
                 "select IF(cadtabprecos.padrao<>0, tabprecositens.preco, cadprod.punit ) PRECO"),
        QStringLiteral(" from tabprecositens, cadtabprecos, cadprod"),
        QStringLiteral(" where cadtabprecos.codtab=:codtab"),
        QStringLiteral(" and cadprod.codprod=:codprod"),
        QStringLiteral(" AND tabprecositens.CodTab = cadtabprecos.CodTab"),
        QStringLiteral(" and tabprecositens.codprod = cadprod.codprod") };
}

QString PriceCorrection::keptMessage(int kept)
{
    if (kept <= 0)
        return QString();
    if (kept == 1)
        return QCoreApplication::translate(
            "PriceCorrection", "1 item alterado por outra pessoa foi mantido");
    return QCoreApplication::translate(
        "PriceCorrection", "%1 itens alterados por outra pessoa foram mantidos")
        .arg(kept);
}

double PriceCorrection::newPrice(double price, Money surcharge)
{
    // The surcharge's count is in ten-thousandths of a percent: 5 % is 50000, so a price of 10
    // gives (100000 + 10 x 500) / 10000 = 10.5. A tie goes to the even cent: 0.125 without
    // surcharge is 12.5 cents and becomes 0.12, while 0.375 becomes 0.38.
    const long double p = price;
    const long double s = static_cast<long double>(surcharge.count());
    const long double x = (p * 10000.0L + p * (s / 100.0L)) / 10000.0L;
    // nearbyintl rounds ties to even in the default rounding mode, which the
    // program never changes.
    const long double cents = std::nearbyintl(x * 100.0L);
    return static_cast<double>(cents * 0.01L);
}

Money PriceCorrection::surcharge(const SqlParam &codForma)
{
    // An order without a payment form has no surcharge: its null code finds no row.
    qPrazo->paramByName(QStringLiteral("codForma")).setValue(codForma);
    qPrazo->open();
    if (qPrazo->isEmpty())
        return Money();
    const SqlField acrescimo = qPrazo->fieldByName(QStringLiteral("Acrescimo"));
    // Null, or a text that is no number in the user's locale, counts as 0.
    double percent = 0.0;
    // A text column is read by the user's locale, so the same text can give another percentage
    // under another decimal separator. The finite test keeps an infinity or NaN out of the
    // conversion to Money.
    if (acrescimo.dataType() == FieldType::String) {
        bool ok = false;
        const double read = QLocale().toDouble(acrescimo.stringAt(0).trimmed(), &ok);
        if (ok && std::isfinite(read))
            percent = read;
    } else {
        percent = acrescimo.floatAt(0);
    }
    return Money::fromDouble(percent);
}

// Tells whether a row was found, not whether its price is above zero; without a row `*price` is
// left as it was. `day` is used only for the dated statement.
bool PriceCorrection::lookUp(
    bool dated, const SqlParam &codtab, const SqlParam &codprod, QDate day, double *price)
{
    SqlQuery &query = dated ? *qTab : *qTabItens;
    query.close();
    if (dated)
        query.paramByName(QStringLiteral("dtpreco")).setDate(day);
    query.paramByName(QStringLiteral("codtab")).setValue(codtab);
    query.paramByName(QStringLiteral("codprod")).setValue(codprod);
    query.open();
    if (query.isEmpty())
        return false;
    *price = query.fieldByName(QStringLiteral("preco")).floatAt(0);
    return true;
}

// The source and its table are set before each lookup, so that an early return leaves them naming
// the level that matched. If table 3 has no price for the day but table 0 has, they end as
// DatedGeneralTable and 0. A row priced 0 also ends the search, since only a missing row leads to
// the next level.
double PriceCorrection::price(const SqlParam &codtab, const SqlParam &codprod, QDate day)
{
    double p = 0.0;
    m_sourceTable.setValue(codtab);
    m_source = PriceSource::DatedOwnTable;
    if (lookUp(true, codtab, codprod, day, &p))
        return p;
    SqlParam generalTable;
    generalTable.setInt32(0);
    m_sourceTable.setValue(generalTable);
    m_source = PriceSource::DatedGeneralTable;
    if (lookUp(true, generalTable, codprod, day, &p))
        return p;
    m_sourceTable.setValue(codtab);
    m_source = PriceSource::StandingTable;
    if (lookUp(false, codtab, codprod, QDate(), &p))
        return p;
    // Only the source tells this 0 from a price of 0 that was found.
    m_source = PriceSource::None;
    return 0.0;
}

// For a single item outside run(): no transaction, so the store goes through m_store without a
// journal row, and a lock conflict reaches the caller at the first attempt.
std::optional<double> PriceCorrection::correctRow(const SqlQuery &items, int row, bool zeroTest)
{
    return correctRow(items, row, zeroTest, nullptr);
}

std::optional<double> PriceCorrection::correctRow(
    const SqlQuery &items, int row, bool zeroTest, Transaction *transaction)
{
    const SqlField codForma = items.fieldByName(QStringLiteral("CodForma"));
    const SqlField codtab = items.fieldByName(QStringLiteral("codtab"));
    const SqlField codprod = items.fieldByName(QStringLiteral("codprod"));
    const SqlField dtpedido = items.fieldByName(QStringLiteral("dtpedido"));
    const SqlField coditem = items.fieldByName(QStringLiteral("coditem"));
    const SqlField ptabela = items.fieldByName(QStringLiteral("ptabela"));

    SqlParam form, table, product;
    codForma.assignTo(form, row);
    codtab.assignTo(table, row);
    codprod.assignTo(product, row);
    const Money percent = surcharge(form);
    // Also sets m_source and m_sourceTable, which the store and the report below take for this
    // item.
    const double p = price(table, product, dtpedido.dateAt(row));
    const double stored = newPrice(p, percent);
    // The full 64-bit code: a narrower one could name another item.
    const qint64 code = coditem.largeIntAt(row);

    // The price the run went by: the listed one, or what this run stored over it.
    std::optional<double> before;
    // The result set still shows the price from when it was listed. If an item listed twice at 10
    // was stored at 12 on its first row, the second row must expect 12, or the run's own change
    // would count as someone else's.
    if (const auto ours = m_stored.constFind(code); ours != m_stored.cend())
        before = *ours;
    else if (!ptabela.isNullAt(row))
        before = ptabela.floatAt(row);
    // A preview skips only the store: the price is still remembered and reported, so an item
    // listed twice shows the same old value there as in a real run.
    if (!m_preview) {
        PriceStore::Price price;
        price.coditem = code;
        price.value = stored;
        price.expected = before;
        price.zeroExpected = zeroTest;
        price.inCents = true;
        price.source = m_source;
        price.sourceTable = m_sourceTable;
        price.surcharge = percent;
        // Journaled, the item's transaction is committed with its store.
        const bool done = transaction
            ? m_journal->store().storeRecordedAndCommit(m_journalRun, price, *transaction)
            : m_store.store(price) == 1;
        // Left before the price is remembered, so m_stored holds no price that was refused.
        if (!done)
            return std::nullopt;
    }
    // Reached only after a store that did not throw, so an item tried again still expects the
    // price from before the failed attempt.
    m_stored.insert(code, stored);
    report(items, row, before, stored, percent);
    return stored;
}

// Repeats the choice the price statements make by padrao: where it is 0 or null the price came
// from the product itself, and the source is reported as BasePrice whichever level matched. The
// answer is kept by table, so each table is asked for once.
QString PriceCorrection::reportedSource()
{
    if (m_source == PriceSource::None)
        return priceSourceCode(m_source);
    // One text form for both parameter types, so that table 3 bound as a number or as text shares
    // an entry.
    const QString key = m_sourceTable.type() == SqlParam::Type::Text
        ? QString::fromUtf8(m_sourceTable.textValue())
        : QString::number(m_sourceTable.intValue());
    auto known = m_standardTables.constFind(key);
    if (known == m_standardTables.cend()) {
        ResultSet rows;
        // The coalesce turns both a missing table and a null padrao into 0, so the row holds a
        // plain true or false.
        m_connection->run(
            QStringLiteral("select coalesce((select padrao from cadtabprecos where codtab = ? "
                           "limit 1), 0) <> 0"),
            { &m_sourceTable }, &rows);
        const bool standard = rows.rowCount() > 0 && !rows.isNull(0, 0)
            && (rows.columnType(0) == FieldType::LargeInt ? rows.int64At(0, 0) : rows.int32At(0, 0))
                != 0;
        known = m_standardTables.insert(key, standard);
    }
    return *known ? priceSourceCode(m_source) : priceSourceCode(PriceSource::BasePrice);
}

void PriceCorrection::report(
    const SqlQuery &items, int row, std::optional<double> before, double stored, Money surcharge)
{
    if (!m_report)
        return;
    PriceJournal::Item item;
    item.coditem = items.fieldByName(QStringLiteral("coditem")).largeIntAt(row);
    const SqlField numped = items.fieldByName(QStringLiteral("numped"));
    // A null order number leaves the field as the Item starts out, instead of reading as an order
    // 0.
    if (!numped.isNullAt(row))
        item.numped = numped.largeIntAt(row);
    item.oldValue = before;
    item.newValue = stored;
    item.source = reportedSource();
    item.surcharge = static_cast<double>(surcharge.toLongDouble());
    item.exists = true;
    item.current = stored;
    m_report(item);
}

// Each attempt runs the whole of correctRow() again, lookups included. Errors other than a lock
// conflict, and a conflict on the last attempt, go on to the caller and end the run.
std::optional<double> PriceCorrection::correctItem(
    const SqlQuery &items, int row, bool zeroTest, Transaction *transaction)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return correctRow(items, row, zeroTest, transaction);
        } catch (const DbError &error) {
            if (!error.isLockConflict() || attempt == PriceJournal::LockAttempts)
                throw;
            // The server undid the item's transaction, or its last statement:
            // the item starts again in a new one.
            if (transaction)
                transaction->restart();
        }
    }
}

// Only the pointer is kept, so the journal must outlive the run; the header is copied.
void PriceCorrection::setJournal(PriceJournal *journal, const PriceJournal::RunHeader &header)
{
    m_journal = journal;
    m_header = header;
}

PriceCorrection::Outcome PriceCorrection::run(SqlQuery &items,
    const std::function<bool()> &onlyZero, const std::function<void(int)> &progress,
    const std::function<bool()> &mayGoOn)
{
    Outcome outcome;
    m_stored.clear();
    // 0 stands for a run without a journal: none set, a preview, or a journal that could not
    // begin. Only the last needs consent, and allowStoringWithout() throws where that is not
    // given.
    m_journalRun = m_journal && !m_preview ? m_journal->beginRun(m_header) : 0;
    if (m_journalRun == 0) {
        if (m_journal && !m_preview)
            m_journal->allowStoringWithout();
        walk(items, onlyZero, progress, mayGoOn, nullptr, outcome);
        return outcome;
    }
    // A stored item's store and commit go in one request.
    const auto singleStatements = qScopeGuard([this] {
        // The guard is declared outside the try block, so it runs after the transaction is gone,
        // on success and failure alike. An exception must not leave it, because it may run while
        // another one is unwinding the stack.
        try {
            m_connection->setMultiStatements(false);
        } catch (const std::exception &) {
            // A connection gone starts afresh without.
        }
    });
    try {
        m_connection->setMultiStatements(true);
        // One transaction per item, chained: each commit opens the next.
        Transaction transaction(*m_connection);
        walk(items, onlyZero, progress, mayGoOn, &transaction, outcome);
        // Ends the transaction that the last item's commit opened.
        transaction.commit();
    } catch (const std::exception &error) {
        // The transaction has already been destroyed here, so the ending is written outside it.
        // The number is the finished items plus one: 5 corrected and 2 kept give 8. Rows passed
        // over by the zero test are not counted.
        m_journal->finishRun(m_journalRun, PriceJournal::Ending::Failed, outcome.corrected,
            outcome.corrected + outcome.keptChanged + 1, QString::fromUtf8(error.what()));
        throw;
    }
    QString message = keptMessage(outcome.keptChanged);
    // A run stopped with no message is read as stopped by the user.
    if (outcome.stopped && !message.isEmpty())
        message = QCoreApplication::translate("PriceCorrection", "pelo usuário; %1").arg(message);
    m_journal->finishRun(m_journalRun,
        outcome.stopped ? PriceJournal::Ending::Stopped : PriceJournal::Ending::Complete,
        outcome.corrected, 0, message);
    return outcome;
}

// Counts straight into the caller's `outcome`, so that run() still has the figures for the journal
// when an exception cuts the walk short.
void PriceCorrection::walk(SqlQuery &items, const std::function<bool()> &onlyZero,
    const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn,
    Transaction *transaction, Outcome &outcome)
{
    // `progress` may let events run that replace the rows, and then the field and the count taken
    // below no longer fit. The flag is a local captured by reference, so the connection must be
    // cut on every way out.
    bool replaced = false;
    const QMetaObject::Connection watch
        = QObject::connect(&items, &SqlQuery::rowsAboutToChange, [&replaced] { replaced = true; });
    const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });

    const SqlField ptabela = items.fieldByName(QStringLiteral("ptabela"));
    const int count = items.recordCount();
    items.first();
    for (int row = 0; row < count; ++row) {
        // Events let through after the last item may have moved the cursor.
        if (items.currentRow() != row)
            items.moveTo(row);
        // Asked once per row and used twice, so the filter and the condition of the store agree
        // even if the answer changes meanwhile.
        const bool zeroTest = onlyZero();
        if (!zeroTest || ptabela.floatAt(row) == 0.0) {
            // Tests whether a price was returned, not its value: an item stored at 0.0 counts as
            // corrected.
            if (correctItem(items, row, zeroTest, transaction)) {
                ++outcome.corrected; // journaled, committed with its store
            } else {
                ++outcome.keptChanged;
                // Its row was locked for the check.
                if (transaction)
                    transaction->commitAndContinue();
            }
        }
        items.next();
        progress(items.recNo());
        if (replaced || !mayGoOn()) {
            // A stop after the last row leaves nothing undone and counts as complete: with 5 rows,
            // row 4 gives 5 != 5, false. After row 2 it gives 3 != 5, and the run is marked
            // stopped.
            outcome.stopped = row + 1 != count;
            return;
        }
    }
}

} // namespace Sobrela
