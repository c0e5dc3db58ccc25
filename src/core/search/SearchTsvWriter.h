#pragma once

#include "ItemSearch.h"

#include <QLocale>

class QIODevice;

namespace Sobrela {

class SqlQuery;

// The item search's result as tab-separated text, as sobrela-cli prints it: a
// header line with the field names, one line per row with each value as the
// grid shows it (empty for null), then the lines "VENDA<TAB>total" and
// "SOBRELA<TAB>total". In a value a tab, carriage return, line feed and
// backslash are written as \t, \r, \n and \\ (TsvField), so that every row
// stays on its line. UTF-8.
class SearchTsvWriter
{
public:
    // Throws Error when the device does not take the bytes.
    static void write(const SqlQuery &items, const ItemSearch::Totals &totals, QIODevice &device,
        const QLocale &locale = QLocale());
};

} // namespace Sobrela
