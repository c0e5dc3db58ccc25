#pragma once

#include <QString>

namespace Sobrela {

// Where the correction took an item's price from, as the journal keeps it.
enum class PriceSource {
    None, // no level found a price: 0.00 was stored
    DatedOwnTable, // the order day's price of the order's own table
    DatedGeneralTable, // the order day's price of table 0
    StandingTable, // the standing price of the order's table
    BasePrice, // the product's own price, for a table whose padrao is 0
};

// The code kept in the journal and printed by the command line.
QString priceSourceCode(PriceSource source);
// The text the history window shows for a code; empty for none kept.
QString priceSourceText(const QString &code);

} // namespace Sobrela
