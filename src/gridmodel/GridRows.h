#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <string_view>

namespace Sobrela {

class GridSumRule;

// The typed values behind a grid's columns, by which the grid sorts, groups
// and filters rows on their values rather than on their display texts. The
// columns are the grid's own (the source model's). Implemented by whatever
// holds the rows; the rows must not change while a grid arranges them.
class GridRows
{
public:
    enum class Kind {
        Empty, // no values at all: null in every row
        Integer, // 32-bit
        LargeInt, // 64-bit
        Float,
        Date, // read as its Julian day
        DateTime, // read as milliseconds since the epoch
        Text, // UTF-8
    };

    virtual ~GridRows() = default;

    virtual int typedRowCount() const = 0;
    virtual Kind kind(int column) const = 0;
    virtual bool isNull(int row, int column) const = 0;
    // Typed reads; the caller picks the one matching kind().
    virtual qint64 integerAt(int row, int column) const = 0;
    virtual double doubleAt(int row, int column) const = 0;
    virtual QByteArray textBytesAt(int row, int column) const = 0;
    virtual QString textAt(int row, int column) const = 0;
    // The UTF-8 bytes of `count` rows of a text column from `firstRow` on, in
    // one call rather than one a row (a million rows are ranked at a time);
    // a null is a view with no data. Valid while the rows are unchanged.
    virtual void textViews(int column, int firstRow, int count, std::string_view *out) const = 0;
    // How group rows and the summary row sum the rows; none by default.
    virtual const GridSumRule *sumRule() const { return nullptr; }

protected:
    GridRows() = default;
    GridRows(const GridRows &) = default;
    GridRows &operator=(const GridRows &) = default;
};

} // namespace Sobrela
