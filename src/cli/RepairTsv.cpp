/*
 * Prints a repair as two tab-separated tables on one stream: the items, then sales and sobrela
 * before and after.
 */
#include "RepairTsv.h"

#include "core/journal/JournalTsv.h"
#include "core/money/DisplayFormat.h"

namespace Sobrela {

void RepairTsv::write(const QList<PriceJournal::Item> &items, const ItemSearch::Totals &before,
    const ItemSearch::Totals &after, QTextStream &out)
{
    out << "coditem\tnumped\tanterior\tnovo\torigem\n";
    // With no items only the header line appears; the totals table still follows.
    for (const PriceJournal::Item &item : items) {
        JournalTsv::writeItemFields(item, out);
        out << '\n';
    }
    out << "total\tantes\tdepois\n"
        << "VENDA\t" << DisplayFormat::amount(before.sales) << '\t'
        << DisplayFormat::amount(after.sales) << '\n'
        << "SOBRELA\t" << DisplayFormat::amount(before.sobrela) << '\t'
        << DisplayFormat::amount(after.sobrela) << '\n';
}

} // namespace Sobrela
