#pragma once

#include "core/money/Money.h"

#include <QDate>
#include <QHash>
#include <QStringList>

#include <optional>

namespace Sobrela {

class SqlQuery;

// The item search: for one salesperson, period and invoicing filter, every
// qualifying order item with its sobrela, and the two totals. It works on the
// item result set (whose fields ItemRow declares).
class ItemSearch
{
public:
    // Positions of the invoicing filter.
    enum Filter { AllOrders = 0, Invoiced = 1, NotInvoiced = 2 };

    struct Totals
    {
        Money sales; // sum of qt x punit
        Money sobrela; // sum of SOBRELA
    };

    // The statement's lines; line 12 depends on the filter position, and any
    // position other than 1 or 2 adds no line.
    static QStringList statement(int filterPosition);

    // Closes the item result set, builds the statement, binds d1, d2 and
    // cod, opens it, sums the totals and returns to the first row. Throws on
    // failure; the caller's labels are then left as they were.
    static Totals run(
        SqlQuery &items, qint32 salespersonCode, QDate firstDay, QDate lastDay, int filterPosition);

    // Sums the open result row by row, each addition rounded by itself. On an
    // overflow the cursor is left on the row that overflowed and the error
    // ("Invalid floating point operation") is thrown. With `tablePrices` (by
    // coditem), the totals a search would give with those table prices in
    // place of the listed ones.
    static Totals sum(
        SqlQuery &items, const QHash<qint64, std::optional<double>> &tablePrices = {});
};

} // namespace Sobrela
