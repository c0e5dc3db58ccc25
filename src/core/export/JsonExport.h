#pragma once

#include "core/money/Money.h"

#include <QString>

#include <utility>
#include <vector>

class QIODevice;

namespace Sobrela {

class ExportTable;

// A table as JSON: an array of one object per line, keyed by the columns'
// keys, numbers as numbers, dates as "yyyy-mm-dd" and nulls as null. A group
// line is {"grupo": {"coluna", "valor", "nivel", "linhas"}} with its sums
// beside it, before its rows; the array closes with {"totais": {...}}, the
// totals given, each exact to its ten-thousandth.
class JsonExport
{
public:
    static void write(const ExportTable &table, QIODevice &device,
        const std::vector<std::pair<QString, Money>> &totals);
};

} // namespace Sobrela
