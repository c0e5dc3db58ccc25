#include "PriceStore.h"

#include "core/common/Error.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/data/StatementRunner.h"
#include "core/data/Transaction.h"

#include <QCoreApplication>

namespace Sobrela {

namespace {

// The store of the item the journal row just took, its code and price read
// from the session's variables: texts without values, which can go in one
// request with the commit.
const char StoreRecordedStatement[]
    = "update pedidoitens set ptabela=@sobrela_novo where coditem=@sobrela_item";
// The journal row's new price as the column holds it; LAST_INSERT_ID() is the
// row's own, since an update never changes it.
const char KeepStoredStatement[] = "update %1 set novo=(select ptabela from pedidoitens "
                                   "where coditem=@sobrela_item) where id=last_insert_id()";

// A surcharge as plain decimal text with a point, exactly as held.
QString moneyText(Money amount)
{
    const qint64 count = amount.count();
    const quint64 magnitude
        = count < 0 ? 0 - static_cast<quint64>(count) : static_cast<quint64>(count);
    return QStringLiteral("%1%2.%3")
        .arg(count < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / Money::Scale)
        .arg(magnitude % Money::Scale, 4, 10, QLatin1Char('0'));
}

} // namespace

PriceStore::PriceStore(StatementRunner *connection)
    : m_connection(connection)
    , m_update(std::make_unique<SqlQuery>(connection, QStringLiteral("qCor")))
{
    m_update->setSql(updateStatement());
}

PriceStore::PriceStore(StatementRunner *connection, const QString &itemTable, const QString &osUser,
    const QString &computer)
    : PriceStore(connection)
{
    // FOR UPDATE: the row read is the one stored over, locked until the
    // commit, so nobody changes it in between. The price statements give the
    // product's own price where the table's padrao is 0 or null: the same test
    // tells which one was stored.
    m_recordSql
        = QStringLiteral("insert into %1 (execucao, coditem, numped, anterior, novo, origem, "
                         "acrescimo, momento, usuario_banco, usuario_so, computador) "
                         "select ?, @sobrela_item := coditem, numped, ptabela, @sobrela_novo := ?, "
                         "case when ? <> 'nenhum' and coalesce((select padrao from cadtabprecos "
                         "where codtab = ? limit 1), 0) = 0 then 'base' else ? end, "
                         "?, now(6), current_user(), ?, ? from pedidoitens where coditem = ? "
                         "and (ptabela <=> ? or (? <> 0 and coalesce(ptabela, 0) = 0)) for update")
              .arg(itemTable);
    m_keepStoredSql = QString::fromLatin1(KeepStoredStatement).arg(itemTable);
    m_storeAndKeepSql = QByteArray(StoreRecordedStatement) + ';' + m_keepStoredSql.toUtf8();
    m_osUser.setText(osUser);
    m_computer.setText(computer);
}

PriceStore::~PriceStore() = default;

QStringList PriceStore::updateStatement()
{
    // Only over the price the caller went by: another session's change since stays.
    return { QStringLiteral("update pedidoitens set ptabela=:ptabela"),
        QStringLiteral("where coditem=:cod"),
        QStringLiteral(
            "and (ptabela <=> :esperado or (:zerada <> 0 and coalesce(ptabela, 0) = 0))") };
}

qint64 PriceStore::store(const Price &price)
{
    m_update->paramByName(QStringLiteral("ptabela")).setDouble(price.value);
    m_update->paramByName(QStringLiteral("cod")).setInt64(price.coditem);
    m_update->paramByName(QStringLiteral("esperado")).setDouble(price.expected);
    m_update->paramByName(QStringLiteral("zerada")).setInt32(price.zeroExpected ? 1 : 0);
    m_update->execSql();
    // The connection counts matched rows, so an unchanged price still counts one.
    return m_update->rowsAffected();
}

bool PriceStore::record(qint64 run, const Price &price)
{
    Q_ASSERT(!m_recordSql.isEmpty());
    SqlParam id;
    id.setInt64(run);
    SqlParam stored;
    stored.setDouble(price.value);
    SqlParam source;
    if (price.source)
        source.setText(priceSourceCode(*price.source));
    SqlParam surcharge;
    if (price.surcharge)
        surcharge.setText(moneyText(*price.surcharge));
    SqlParam item;
    item.setInt64(price.coditem);
    SqlParam expected;
    expected.setDouble(price.expected);
    SqlParam zero;
    zero.setInt32(price.zeroExpected ? 1 : 0);
    return m_connection->run(m_recordSql,
               { &id, &stored, &source, &price.sourceTable, &source, &surcharge, &m_osUser,
                   &m_computer, &item, &expected, &zero },
               nullptr)
        == 1;
}

bool PriceStore::storeRecorded(qint64 run, const Price &price)
{
    if (!record(run, price))
        return false;
    if (m_connection->run(QString::fromLatin1(StoreRecordedStatement), {}, nullptr) != 1)
        failChangedBetween(price.coditem);
    if (mayRound(price))
        m_connection->run(m_keepStoredSql, {}, nullptr);
    return true;
}

bool PriceStore::storeRecordedAndCommit(qint64 run, const Price &price, Transaction &transaction)
{
    if (!record(run, price))
        return false;
    if (transaction.runThenCommitAndContinue(
            mayRound(price) ? m_storeAndKeepSql : QByteArray(StoreRecordedStatement))
        != 1)
        failChangedBetween(price.coditem);
    return true;
}

bool PriceStore::mayRound(const Price &price)
{
    if (!price.value)
        return false;
    if (m_column == Column::Unknown) {
        // Unknown stays rounding: the journal row is then kept as stored.
        m_column = Column::Other;
        ResultSet rows;
        m_connection->run(
            QStringLiteral("select concat(lower(data_type), if(numeric_scale >= 2, ',2', '')) "
                           "from information_schema.columns where table_schema = database() "
                           "and table_name = 'pedidoitens' and column_name = 'ptabela'"),
            {}, &rows);
        if (rows.rowCount() == 1 && !rows.isNull(0, 0)) {
            const QString type = rows.textAt(0, 0);
            if (type == QLatin1String("double"))
                m_column = Column::Double;
            else if (type == QLatin1String("decimal,2"))
                m_column = Column::Cents;
        }
    }
    return m_column == Column::Other || (m_column == Column::Cents && !price.inCents);
}

void PriceStore::failChangedBetween(qint64 coditem)
{
    // The row is locked since its journal row read it as expected: nothing
    // else should have changed it. The caller's transaction must go back.
    throw Error(QCoreApplication::translate(
        "PriceCorrection", "O item %1 mudou entre o registro no histórico e a gravação.")
                    .arg(coditem));
}

} // namespace Sobrela
