#include "TableZeroing.h"

#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/journal/PriceJournal.h"

namespace Sobrela {

QString TableZeroing::eightDigits(QDate day)
{
    if (!day.isValid() || day.year() < 1 || day.year() > 9999)
        throw Error(QStringLiteral("Data inválida para zerar os preços"));
    return QString::asprintf("%04d%02d%02d", day.year(), day.month(), day.day());
}

QStringList TableZeroing::statement(QDate firstDay, QDate lastDay)
{
    return { QStringLiteral("update pedidoitens,pedido set pedidoitens.ptabela=0"),
        QStringLiteral("where pedido.numped=pedidoitens.numped"),
        QStringLiteral("and   pedido.dtpedido between ") + eightDigits(firstDay),
        QStringLiteral("and  ") + eightDigits(lastDay), QStringLiteral("and pedido.codfunc=:cod") };
}

qint64 TableZeroing::run(
    SqlQuery &qryR, QDate firstDay, QDate lastDay, qint32 salesperson, PriceJournal *journal)
{
    qryR.close();
    qryR.clearSql();
    for (const QString &line : statement(firstDay, lastDay))
        qryR.addSql(line);
    qryR.paramByName(QStringLiteral("cod")).setInt32(salesperson);
    if (!journal) {
        qryR.execSql();
        return 0;
    }
    return journal->zeroing(firstDay, lastDay, salesperson, [&qryR] { qryR.execSql(); });
}

} // namespace Sobrela
