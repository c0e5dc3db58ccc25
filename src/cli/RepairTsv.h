#pragma once

#include "core/journal/PriceJournal.h"
#include "core/search/ItemSearch.h"

#include <QList>
#include <QTextStream>

namespace Sobrela {

// What sobrela-cli corrigir and zerar print: the header
// "coditem<TAB>numped<TAB>anterior<TAB>novo<TAB>origem", one line per item
// (values as historico prints them: plain decimal numbers with a point, an
// empty field for null), then "total<TAB>antes<TAB>depois" and the lines
// VENDA and SOBRELA with the totals before and after, as search prints them.
class RepairTsv
{
public:
    static void write(const QList<PriceJournal::Item> &items, const ItemSearch::Totals &before,
        const ItemSearch::Totals &after, QTextStream &out);
};

} // namespace Sobrela
