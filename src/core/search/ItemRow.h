#pragma once

#include "core/data/FieldType.h"
#include "core/money/DisplayFormat.h"

#include <array>

namespace Sobrela {

class SqlQuery;

// The seventeen columns of an item row, in the order of the search's select
// list, with the kind each is read in, its display pattern and whether the
// result set declares it read-only.
class ItemRow
{
public:
    struct Column
    {
        const char *name;
        FieldType type;
        DisplayFormat::Pattern pattern;
        bool readOnly;
    };
    static constexpr int ColumnCount = 17;

    static const std::array<Column, ColumnCount> &columns();
    // Declares the columns as the query's fields, so that opening checks them.
    static void declareFields(SqlQuery &query);
};

} // namespace Sobrela
