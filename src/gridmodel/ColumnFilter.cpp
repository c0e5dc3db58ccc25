/*
 * Keeps the set of values a column's filter accepts and tests rows against it. Test does the text
 * look-ups once per distinct rank, so checking a text row is just an index into a table.
 */
#include "ColumnFilter.h"

#include "ColumnKeys.h"

namespace Sobrela {

void ColumnFilter::allow(const Value &value)
{
    switch (value.kind) {
    case Value::Null:
        m_null = true;
        break;
    case Value::Number:
        m_numbers.insert(value.number);
        break;
    case Value::Text:
        m_texts.insert(value.text);
        break;
    }
}

bool ColumnFilter::allows(const Value &value) const
{
    switch (value.kind) {
    case Value::Null:
        return m_null;
    case Value::Number:
        return m_numbers.count(value.number) > 0;
    case Value::Text:
        return m_texts.contains(value.text);
    }
    return false;
}

ColumnFilter::Test::Test(const ColumnFilter &filter, const ColumnKeys &keys)
    : m_filter(filter)
    , m_keys(keys)
{
    if (keys.isText()) {
        m_rankPasses.reserve(keys.rankCount());
        for (quint32 rank = 0; rank < keys.rankCount(); ++rank)
            m_rankPasses.push_back(filter.m_texts.contains(keys.textOfRank(rank)));
    } else if (filter.m_numbers.size() == 1) {
        // A lone number is compared directly, sparing a hash look-up per row.
        m_single = true;
        for (quint64 only : filter.m_numbers)
            m_only = only;
    }
}

bool ColumnFilter::Test::passes(int row) const
{
    // Nulls must be handled before the key is used: a null text's key is the reserved highest
    // rank, far outside m_rankPasses.
    if (m_keys.isNull(row))
        return m_filter.m_null;
    const quint64 key = m_keys.key(row);
    if (m_keys.isText())
        return m_rankPasses[key];
    if (m_single)
        return key == m_only;
    return m_filter.m_numbers.count(key) > 0;
}

} // namespace Sobrela
