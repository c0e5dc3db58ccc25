/*
 * Keeps one constant table that describes the item search's columns and declares them, row by row,
 * as fields of a query.
 */
#include "ItemRow.h"

#include "core/data/SqlQuery.h"

namespace Sobrela {

const std::array<ItemRow::Column, ItemRow::ColumnCount> &ItemRow::columns()
{
    using P = DisplayFormat::Pattern;
    // The names have to match the columns and aliases of ItemSearch::statement: SOBRELA, tabela
    // and prazo exist there only as aliases. A change to the select list therefore needs the same
    // change here and in ColumnCount. An initialiser with too few entries still compiles and
    // leaves the last ones with a null name.
    static const std::array<Column, ColumnCount> table = { {
        { "preco", FieldType::Float, P::Amount, false },
        { "dtpedido", FieldType::Date, P::None, false },
        { "CodForma", FieldType::Integer, P::None, false },
        { "numped", FieldType::LargeInt, P::None, false },
        { "codcli", FieldType::LargeInt, P::None, true },
        { "cliente", FieldType::String, P::None, true },
        { "coditem", FieldType::LargeInt, P::None, false },
        { "codtab", FieldType::Integer, P::None, false },
        { "codprod", FieldType::Integer, P::None, false },
        { "descricao", FieldType::String, P::None, true },
        { "qt", FieldType::Float, P::None, false },
        { "ptabela", FieldType::Float, P::Amount, false },
        { "punit", FieldType::Float, P::Amount, false },
        { "SOBRELA", FieldType::Float, P::Amount, true },
        { "tabela", FieldType::String, P::None, true },
        { "prazo", FieldType::String, P::None, true },
        { "acrescimo", FieldType::Float, P::Percent, true },
    } };
    return table;
}

void ItemRow::declareFields(SqlQuery &query)
{
    for (const Column &c : columns())
        query.addField(QString::fromLatin1(c.name), c.type, c.pattern, c.readOnly);
}

} // namespace Sobrela
