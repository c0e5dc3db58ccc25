#pragma once

#include "core/data/SqlParam.h"
#include "core/money/Money.h"
#include "PriceSource.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Sobrela {

class StatementRunner;
class SqlQuery;
class Transaction;

// Where a table price is stored on an order item (pedidoitens.ptabela): the
// correction, the edit dialog and an undo all store through it, so the
// statements that write the column are written here only (the zeroing's one
// statement over a whole period aside).
//
// A price is stored only over the one its caller went by: another session's
// change since stays, and the store says it did not happen. With the journal,
// the item's journal row is written first, inside the caller's transaction,
// from the item's row as it stands, locked until the commit; the row then
// keeps the price as the column holds it (a whole-number, single-precision or
// four-decimal column rounds what it is given), so that an undo finds it
// equal. Where the column holds the value as given (a DOUBLE column; a
// DECIMAL with two decimals or more for a value in cents) that costs nothing.
class PriceStore
{
public:
    struct Price
    {
        qint64 coditem = 0; // the full 64-bit code
        std::optional<double> value; // none stores null
        std::optional<double> expected; // the price the caller went by
        bool zeroExpected = false; // a zero or null price counts as expected too
        bool inCents = false; // the value is rounded to cents (the correction's)
        // For the correction's journal rows: where the price came from, the
        // table looked in, and the payment form's surcharge; none elsewhere.
        std::optional<PriceSource> source;
        SqlParam sourceTable;
        std::optional<Money> surcharge;
    };

    // Stores without a journal.
    explicit PriceStore(StatementRunner *connection);
    // Stores with rows in the journal's item table (`itemTable`, quoted with
    // its database), naming the system's user and computer.
    PriceStore(StatementRunner *connection, const QString &itemTable, const QString &osUser,
        const QString &computer);
    ~PriceStore();
    PriceStore(const PriceStore &) = delete;
    PriceStore &operator=(const PriceStore &) = delete;

    // The unjournaled store, its values named as they are bound.
    static QStringList updateStatement();

    // One update, no journal row. Returns the rows it matched: 1 when the
    // item was stored, 0 when it was changed since or is gone.
    qint64 store(const Price &price);
    // Inside the caller's transaction, journaled under `run`: the journal row,
    // then the store. Whether the item was stored; when not, nothing was written.
    bool storeRecorded(qint64 run, const Price &price);
    // The same, the store and the transaction's COMMIT AND CHAIN sent in one
    // request (the connection takes several statements at once), so that a
    // stored item costs two round trips. When the item is not stored, its row
    // stays locked until the transaction ends.
    bool storeRecordedAndCommit(qint64 run, const Price &price, Transaction &transaction);

private:
    // The journal row, for the store that follows: the item's code and new
    // price are left in @sobrela_item and @sobrela_novo.
    bool record(qint64 run, const Price &price);
    [[noreturn]] static void failChangedBetween(qint64 coditem);
    // Whether the column may hold something else than `price`'s value.
    bool mayRound(const Price &price);

    StatementRunner *m_connection;
    std::unique_ptr<SqlQuery> m_update;
    QString m_recordSql;
    QString m_keepStoredSql; // the journal row's price as the column holds it
    QByteArray m_storeAndKeepSql; // both, for one request
    enum class Column { Unknown, Double, Cents, Other };
    Column m_column = Column::Unknown; // ptabela's type, asked once
    SqlParam m_osUser;
    SqlParam m_computer;
};

} // namespace Sobrela
