#include "ColumnKeys.h"

#include <QCollator>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace Sobrela {

namespace {

constexpr quint64 signBit = quint64(1) << 63;

// Texts are read this many rows at a time.
constexpr int TextBlock = 4096;

// The rank of a null text.
constexpr quint32 NullRank = ~quint32(0);

} // namespace

ColumnKeys::ColumnKeys(const GridRows &rows, int column, const QLocale &locale)
    : m_rows(rows)
    , m_column(column)
    , m_type(rows.kind(column))
{
    if (m_type == GridRows::Kind::Text)
        rankTexts(locale);
}

quint64 ColumnKeys::integerKey(qint64 value)
{
    return static_cast<quint64>(value) ^ signBit;
}

quint64 ColumnKeys::floatKey(double value)
{
    if (value == 0.0)
        value = 0.0;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Negative numbers count down as their magnitude grows: invert them all.
    return (bits & signBit) ? ~bits : bits | signBit;
}

bool ColumnKeys::isNull(int row) const
{
    if (isText())
        return m_ranks[static_cast<size_t>(row)] == NullRank;
    return m_rows.isNull(row, m_column);
}

bool ColumnKeys::isBlank(int row) const
{
    return isNull(row) || (isText() && m_ranks[static_cast<size_t>(row)] == m_emptyRank);
}

quint64 ColumnKeys::key(int row) const
{
    switch (m_type) {
    case GridRows::Kind::Integer:
    case GridRows::Kind::Date:
    case GridRows::Kind::LargeInt:
    case GridRows::Kind::DateTime:
        return integerKey(m_rows.integerAt(row, m_column));
    case GridRows::Kind::Float:
        return floatKey(m_rows.doubleAt(row, m_column));
    case GridRows::Kind::Text:
        return m_ranks[static_cast<size_t>(row)];
    case GridRows::Kind::Empty:
        break;
    }
    return 0;
}

QString ColumnKeys::textOfRank(quint32 rank) const
{
    return m_rows.textAt(m_rankSample[rank], m_column);
}

void ColumnKeys::rankTexts(const QLocale &locale)
{
    // Distinct texts are numbered in order of first appearance by their bytes;
    // only those are decoded and collated, so the cost of collation follows
    // the number of distinct texts rather than the number of rows.
    const int rowCount = m_rows.typedRowCount();
    m_ranks.assign(static_cast<size_t>(rowCount), 0);
    std::unordered_map<std::string_view, quint32> idOf;
    std::vector<int> firstRow;
    std::string_view previous;
    quint32 previousId = 0;
    bool hasPrevious = false;
    std::vector<std::string_view> block(static_cast<size_t>(std::min(rowCount, TextBlock)));
    for (int first = 0; first < rowCount; first += TextBlock) {
        const int count = std::min(TextBlock, rowCount - first);
        m_rows.textViews(m_column, first, count, block.data());
        for (int i = 0; i < count; ++i) {
            const int row = first + i;
            const std::string_view text = block[static_cast<size_t>(i)];
            if (!text.data()) {
                m_ranks[static_cast<size_t>(row)] = NullRank;
                continue;
            }
            // Rows come in runs of one value (the items of one order): a run
            // needs one look-up.
            if (!hasPrevious || text != previous) {
                const auto inserted = idOf.try_emplace(text, static_cast<quint32>(firstRow.size()));
                if (inserted.second)
                    firstRow.push_back(row);
                previous = text;
                previousId = inserted.first->second;
                hasPrevious = true;
            }
            m_ranks[static_cast<size_t>(row)] = previousId;
        }
    }

    const size_t distinct = firstRow.size();
    std::vector<QString> texts(distinct);
    for (size_t id = 0; id < distinct; ++id)
        texts[id] = m_rows.textAt(firstRow[id], m_column);
    QCollator collator(locale);
    std::vector<quint32> byOrder(distinct);
    std::iota(byOrder.begin(), byOrder.end(), 0u);
    std::sort(byOrder.begin(), byOrder.end(), [&](quint32 a, quint32 b) {
        const int c = collator.compare(texts[a], texts[b]);
        return c != 0 ? c < 0 : a < b;
    });

    // Texts that collate equal share a rank.
    std::vector<quint32> rankOfId(distinct);
    for (size_t i = 0; i < distinct; ++i) {
        const quint32 id = byOrder[i];
        if (i > 0 && collator.compare(texts[byOrder[i - 1]], texts[id]) == 0) {
            rankOfId[id] = rankOfId[byOrder[i - 1]];
        } else {
            rankOfId[id] = static_cast<quint32>(m_rankSample.size());
            if (texts[id].isEmpty())
                m_emptyRank = rankOfId[id];
            m_rankSample.push_back(firstRow[id]);
        }
    }
    for (quint32 &rank : m_ranks) {
        if (rank != NullRank)
            rank = rankOfId[rank];
    }
}

} // namespace Sobrela
