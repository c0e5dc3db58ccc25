#include "PriceCorrection.h"

#include "core/data/DbConnection.h"
#include "core/data/DbError.h"
#include "core/data/SqlQuery.h"

#include <QLocale>
#include <QScopeGuard>

#include <cmath>

namespace Sobrela {

PriceCorrection::PriceCorrection(DbConnection *connection)
    : qPrazo(std::make_unique<SqlQuery>(connection, QStringLiteral("qPrazo")))
    , qTab(std::make_unique<SqlQuery>(connection, QStringLiteral("qTab")))
    , qCor(std::make_unique<SqlQuery>(connection, QStringLiteral("qCor")))
    , m_connection(connection)
{
    qPrazo->setSql(surchargeStatement());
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
    return { QStringLiteral("update pedidoitens set ptabela=:ptabela"),
        QStringLiteral("where coditem=:cod") };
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
    static const QStringList datedLines = datedPriceStatement();
    static const QStringList standingLines = standingPriceStatement();
    qTab->close();
    qTab->clearSql();
    for (const QString &line : dated ? datedLines : standingLines)
        qTab->addSql(line);
    if (dated)
        qTab->paramByName(QStringLiteral("dtpreco")).setDate(day);
    qTab->paramByName(QStringLiteral("codtab")).setValue(codtab);
    qTab->paramByName(QStringLiteral("codprod")).setValue(codprod);
    qTab->open();
    if (qTab->isEmpty())
        return false;
    *price = qTab->fieldByName(QStringLiteral("preco")).floatAt(0);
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

double PriceCorrection::correctRow(const SqlQuery &items, int row)
{
    const SqlField codForma = items.fieldByName(QStringLiteral("CodForma"));
    const SqlField codtab = items.fieldByName(QStringLiteral("codtab"));
    const SqlField codprod = items.fieldByName(QStringLiteral("codprod"));
    const SqlField dtpedido = items.fieldByName(QStringLiteral("dtpedido"));
    const SqlField coditem = items.fieldByName(QStringLiteral("coditem"));

    SqlParam form, table, product;
    codForma.assignTo(form, row);
    codtab.assignTo(table, row);
    codprod.assignTo(product, row);
    surcharge(form);
    const double p = price(table, product, dtpedido.dateAt(row));
    const double stored = newPrice(p, PerAcresimo);
    if (m_journalRun > 0)
        m_journal->recordCorrection(
            m_journalRun, coditem.largeIntAt(row), stored, m_source, m_sourceTable, PerAcresimo);
    qCor->paramByName(QStringLiteral("ptabela")).setDouble(stored);
    // The full 64-bit code: a narrower one could name another item.
    qCor->paramByName(QStringLiteral("cod")).setInt64(coditem.largeIntAt(row));
    qCor->execSql();
    return stored;
}

void PriceCorrection::setJournal(PriceJournal *journal, const PriceJournal::RunHeader &header)
{
    m_journal = journal;
    m_header = header;
}

void PriceCorrection::run(SqlQuery &items, const std::function<bool()> &onlyZero,
    const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn)
{
    m_journalRun = m_journal ? m_journal->beginRun(m_header) : 0;
    if (m_journalRun == 0) {
        walk(items, onlyZero, progress, mayGoOn, nullptr);
        return;
    }
    int corrected = 0;
    bool stopped = false;
    try {
        // One transaction per item, chained: each commit opens the next.
        m_connection->begin();
        stopped = !walk(items, onlyZero, progress, mayGoOn, &corrected);
        m_connection->commit();
    } catch (const std::exception &error) {
        m_connection->rollback();
        m_journal->finishRun(m_journalRun, PriceJournal::Ending::Failed, corrected, corrected + 1,
            QString::fromUtf8(error.what()));
        throw;
    }
    m_journal->finishRun(m_journalRun,
        stopped ? PriceJournal::Ending::Stopped : PriceJournal::Ending::Complete, corrected);
}

bool PriceCorrection::walk(SqlQuery &items, const std::function<bool()> &onlyZero,
    const std::function<void(int)> &progress, const std::function<bool()> &mayGoOn, int *corrected)
{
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
        if (!onlyZero() || ptabela.floatAt(row) == 0.0) {
            correctRow(items, row);
            if (corrected) {
                m_connection->commitAndBegin();
                ++*corrected;
            }
        }
        items.next();
        progress(items.recNo());
        if (replaced || !mayGoOn())
            return row + 1 == count;
    }
    return true;
}

} // namespace Sobrela
