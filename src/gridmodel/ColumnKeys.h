#pragma once

#include "GridRows.h"

#include <QLocale>
#include <QString>

#include <vector>

namespace Sobrela {

// Order-preserving 64-bit keys of one column of the rows, by which the grid
// sorts, groups and filters rows on their typed values rather than on their
// display text: integers and dates by number, doubles by value, texts by their
// rank in the locale's collation. Two non-null rows have equal keys exactly
// when their values are equal (texts: when they collate equal), and a number's
// key does not depend on the other rows, so it may identify a value across
// results. Nulls have no key; callers place them before every value.
//
// The result must outlive the keys and stay unchanged meanwhile.
class ColumnKeys
{
public:
    // Texts are ranked here, in one pass over the rows and a sort of the
    // distinct texts; other kinds are read from the result on demand.
    ColumnKeys(const GridRows &rows, int column, const QLocale &locale = QLocale());

    GridRows::Kind type() const { return m_type; }
    bool isText() const { return m_type == GridRows::Kind::Text; }
    bool isNull(int row) const;
    // Null, or a text with nothing in it: groups take both as one value.
    bool isBlank(int row) const;
    quint64 key(int row) const;

    // Texts only: the number of distinct ranks, and the text of a rank.
    quint32 rankCount() const { return static_cast<quint32>(m_rankSample.size()); }
    QString textOfRank(quint32 rank) const;

    // The key a number column gives a value, normalised so that -0.0 and 0.0
    // are one value.
    static quint64 integerKey(qint64 value);
    static quint64 floatKey(double value);

private:
    void rankTexts(const QLocale &locale);

    const GridRows &m_rows;
    int m_column;
    GridRows::Kind m_type;
    std::vector<quint32> m_ranks; // texts: rank of every row
    std::vector<int> m_rankSample; // texts: a row holding each rank's text
    quint64 m_emptyRank = ~quint64(0); // texts: the rank of "", if any row holds it
};

} // namespace Sobrela
