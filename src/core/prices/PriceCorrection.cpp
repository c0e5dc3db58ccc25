#include "PriceCorrection.h"

#include "core/data/DbConnection.h"
#include "core/data/DbError.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"

#include <QCoreApplication>
#include <QLocale>
#include <QScopeGuard>

#include <cmath>

namespace Sobrela {

PriceCorrection::PriceCorrection(DbConnection *connection)
    : qPrazo(std::make_unique<SqlQuery>(connection, QStringLiteral("qPrazo")))
    , qTab(std::make_unique<SqlQuery>(connection, QStringLiteral("qTab")))
    , qTabItens(std::make_unique<SqlQuery>(connection, QStringLiteral("qTabItens")))
    , qCor(std::make_unique<SqlQuery>(connection, QStringLiteral("qCor")))
    , m_connection(connection)
{
    qPrazo->setSql(surchargeStatement());
    // Each price statement parsed once for the run, not for every lookup.
    qTab->setSql(datedPriceStatement());
    qTabItens->setSql(standingPriceStatement());
    qCor->setSql(updateStatement());
}

PriceCorrection::~PriceCorrection() = default;

QStringList PriceCorrection::surchargeStatement()
{
    return { QStringLiteral("select Acrescimo from cadformapagamento"),
        QStringLiteral("where CodForma=:codForma") };
}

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

QStringList PriceCorrection::updateStatement()
{
    // Only over the price the run went by: another session's change since stays.
    return { QStringLiteral("update pedidoitens set ptabela=:ptabela"),
        QStringLiteral("where coditem=:cod"),
        QStringLiteral(
            "and (ptabela <=> :esperado or (:zerada <> 0 and coalesce(ptabela, 0) = 0))") };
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
    PerAcresimo = Money();
    if (qPrazo->isEmpty())
        return PerAcresimo;
    const SqlField acrescimo = qPrazo->fieldByName(QStringLiteral("Acrescimo"));
    // Null, or a text that is no number in the user's locale, counts as 0.
    double percent = 0.0;
    if (acrescimo.dataType() == FieldType::String) {
        bool ok = false;
        const double read = QLocale().toDouble(acrescimo.stringAt(0).trimmed(), &ok);
        if (ok && std::isfinite(read))
            percent = read;
    } else {
        percent = acrescimo.floatAt(0);
    }
    PerAcresimo = Money::fromDouble(percent);
    return PerAcresimo;
}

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
    m_source = PriceSource::None;
    return 0.0;
}

std::optional<double> PriceCorrection::correctRow(const SqlQuery &items, int row, bool zeroTest)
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
    surcharge(form);
    const double p = price(table, product, dtpedido.dateAt(row));
    const double stored = newPrice(p, PerAcresimo);
    // The full 64-bit code: a narrower one could name another item.
    const qint64 code = coditem.largeIntAt(row);

    // The price the run went by: the listed one, or what this run stored over it.
    std::optional<double> before;
    if (const auto ours = m_stored.constFind(code); ours != m_stored.cend())
        before = *ours;
    else if (!ptabela.isNullAt(row))
        before = ptabela.floatAt(row);
    if (m_preview) {
        m_stored.insert(code, stored);
        report(items, row, before, stored);
        return stored;
    }
    SqlParam &expected = qCor->paramByName(QStringLiteral("esperado"));
    if (before)
        expected.setDouble(*before);
    else
        expected.setNull();
    if (m_journalRun > 0) {
        if (!m_journal->recordCorrection(m_journalRun, code, stored, m_source, m_sourceTable,
                PerAcresimo, expected, zeroTest))
            return std::nullopt;
        // The row is locked since its journal row was read, as it was found:
        // the store and the item's commit go in one request (the chained
        // transaction stays open for the next item).
        if (m_connection->runStatements(
                PriceJournal::storedRecordStatement() + QByteArrayLiteral(";commit and chain"))
            != 1)
            throw Error(QCoreApplication::translate(
                "PriceCorrection", "O item %1 mudou entre o registro no histórico e a gravação.")
                            .arg(code));
        m_stored.insert(code, stored);
        report(items, row, before, stored);
        return stored;
    }
    qCor->paramByName(QStringLiteral("zerada")).setInt32(zeroTest ? 1 : 0);
    qCor->paramByName(QStringLiteral("ptabela")).setDouble(stored);
    qCor->paramByName(QStringLiteral("cod")).setInt64(code);
    qCor->execSql();
    // The connection counts matched rows, so an unchanged price still counts one.
    if (qCor->rowsAffected() != 1)
        return std::nullopt;
    m_stored.insert(code, stored);
    report(items, row, before, stored);
    return stored;
}

QString PriceCorrection::reportedSource()
{
    if (m_source == PriceSource::None)
        return priceSourceCode(m_source);
    const QString key = m_sourceTable.type() == SqlParam::Type::Text
        ? QString::fromUtf8(m_sourceTable.textValue())
        : QString::number(m_sourceTable.intValue());
    auto known = m_standardTables.constFind(key);
    if (known == m_standardTables.cend()) {
        ResultSet rows;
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
    const SqlQuery &items, int row, std::optional<double> before, double stored)
{
    if (!m_report)
        return;
    PriceJournal::Item item;
    item.coditem = items.fieldByName(QStringLiteral("coditem")).largeIntAt(row);
    const SqlField numped = items.fieldByName(QStringLiteral("numped"));
    if (!numped.isNullAt(row))
        item.numped = numped.largeIntAt(row);
    item.oldValue = before;
    item.newValue = stored;
    item.source = reportedSource();
    item.surcharge = static_cast<double>(PerAcresimo.toLongDouble());
    item.exists = true;
    item.current = stored;
    m_report(item);
}

std::optional<double> PriceCorrection::correctItem(const SqlQuery &items, int row, bool zeroTest)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return correctRow(items, row, zeroTest);
        } catch (const DbError &error) {
            if (!error.isLockConflict() || attempt == PriceJournal::LockAttempts)
                throw;
            // The server undid the item's transaction, or its last statement:
            // the item starts again in a new one.
            if (m_journalRun > 0) {
                m_connection->rollback();
                m_connection->begin();
            }
        }
    }
}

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
    m_journalRun = m_journal && !m_preview ? m_journal->beginRun(m_header) : 0;
    if (m_journalRun == 0) {
        if (m_journal && !m_preview)
            m_journal->allowStoringWithout();
        walk(items, onlyZero, progress, mayGoOn, outcome);
        return outcome;
    }
    try {
        // One transaction per item, chained: each commit opens the next.
        m_connection->setMultiStatements(true);
        m_connection->begin();
        walk(items, onlyZero, progress, mayGoOn, outcome);
        m_connection->commit();
        m_connection->setMultiStatements(false);
    } catch (const std::exception &error) {
        m_connection->rollback();
        try {
            m_connection->setMultiStatements(false);
        } catch (const std::exception &) {
            // A connection gone starts afresh without.
        }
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

void PriceCorrection::walk(SqlQuery &items, const std::function<bool()> &onlyZero,
    const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn,
    Outcome &outcome)
{
    bool replaced = false;
    const QMetaObject::Connection watch
        = QObject::connect(&items, &SqlQuery::rowsAboutToChange, [&replaced] { replaced = true; });
    const auto unwatch = qScopeGuard([&watch] { QObject::disconnect(watch); });

    const SqlField ptabela = items.fieldByName(QStringLiteral("ptabela"));
    const int count = items.recordCount();
    const bool journaled = m_journalRun > 0;
    items.first();
    for (int row = 0; row < count; ++row) {
        // Events let through after the last item may have moved the cursor.
        if (items.currentRow() != row)
            items.moveTo(row);
        const bool zeroTest = onlyZero();
        if (!zeroTest || ptabela.floatAt(row) == 0.0) {
            if (correctItem(items, row, zeroTest)) {
                ++outcome.corrected; // journaled, committed with its store
            } else {
                ++outcome.keptChanged;
                // Its row was locked for the check.
                if (journaled)
                    m_connection->commitAndBegin();
            }
        }
        items.next();
        progress(items.recNo());
        if (replaced || !mayGoOn()) {
            outcome.stopped = row + 1 != count;
            return;
        }
    }
}

} // namespace Sobrela
