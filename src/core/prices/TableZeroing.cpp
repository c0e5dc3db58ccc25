/*
 * Sets the table price of one salesperson's order items to 0 over a period, and can list
 * beforehand the items this would touch. Both tasks start from the same five lines of SQL: run
 * sends them as they are, with a named parameter, while preview exchanges the first and the last
 * line and keeps the conditions between. A condition changed in the shared lines thus changes
 * both, but preview relies on the update clause staying first and the salesperson staying last.
 */
#include "TableZeroing.h"

#include "core/common/Error.h"
#include "core/data/DbConnection.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"

namespace Sobrela {

QString TableZeroing::eightDigits(QDate day)
{
    // QDate also holds years before 1 and beyond 9999, for which %04d would give a sign or a fifth
    // digit. Within the range, 5 March 2024 gives "20240305".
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
    // The journal receives the sending as a callback and returns the run's number. The callback
    // holds qryR by reference, so it must be called before this method returns.
    if (!journal) {
        qryR.execSql();
        return 0;
    }
    return journal->zeroing(firstDay, lastDay, salesperson, [&qryR] { qryR.execSql(); });
}

QList<PriceJournal::Item> TableZeroing::preview(
    DbConnection &connection, QDate firstDay, QDate lastDay, qint32 salesperson)
{
    // The statement's own conditions, its first line turned into a select.
    QStringList lines = statement(firstDay, lastDay);
    // The order of these columns is what the reads by index below depend on: 0 is the item, 1 the
    // order, 2 the price.
    lines.first() = QStringLiteral("select pedidoitens.coditem, pedidoitens.numped, "
                                   "pedidoitens.ptabela from pedidoitens,pedido");
    // The connection takes its parameters as a list by position, so the named mark of the shared
    // statement gives way to "?".
    lines.last() = QStringLiteral("and pedido.codfunc=?");
    lines << QStringLiteral("order by pedidoitens.numped, pedidoitens.coditem");
    SqlParam code;
    code.setInt32(salesperson);
    ResultSet rows;
    connection.run(lines.join(QLatin1Char('\n')), { &code }, &rows);
    // Reads a whole number from whichever type the column has; a floating value loses its
    // fraction.
    const auto integer = [&rows](int row, int column) -> qint64 {
        switch (rows.columnType(column)) {
        case FieldType::Integer:
            return rows.int32At(row, column);
        case FieldType::Float:
            return static_cast<qint64>(rows.doubleAt(row, column));
        default:
            return rows.int64At(row, column);
        }
    };
    QList<PriceJournal::Item> items;
    for (int r = 0; r < rows.rowCount(); ++r) {
        PriceJournal::Item item;
        item.coditem = integer(r, 0);
        if (!rows.isNull(r, 1))
            item.numped = integer(r, 1);
        // A floating price is read directly, since the integer reader would turn 12.5 into 12. A
        // null price leaves the item's initial value.
        if (!rows.isNull(r, 2))
            item.oldValue = rows.columnType(2) == FieldType::Float
                ? rows.doubleAt(r, 2)
                : static_cast<double>(integer(r, 2));
        item.newValue = 0.0;
        item.exists = true;
        item.current = item.oldValue;
        items << item;
    }
    return items;
}

} // namespace Sobrela
