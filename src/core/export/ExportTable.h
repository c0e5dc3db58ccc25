#pragma once

#include "core/money/DisplayFormat.h"

#include <QString>

namespace Sobrela {

// A table as a grid shows it, for the export writers: its columns, then its
// lines in order: data rows, group rows (a caption and the group's sums under
// the summed columns, each group before its rows) and a closing total line.
// The caption of a group or total line stands in the first column that shows
// no sum.
class ExportTable
{
public:
    enum class Type { Text, Number, Date };
    struct Column
    {
        QString caption; // as the grid's header shows it
        QString key; // the name a machine reads it by
        Type type = Type::Text;
        DisplayFormat::Pattern pattern = DisplayFormat::Pattern::None;
        bool whole = false; // numbers without decimals
    };
    enum class LineKind { Data, Group, Total };
    struct Cell
    {
        enum Kind { Empty, Text, Number, Date } kind = Empty;
        double number = 0; // a Number
        qint64 julianDay = 0; // a Date
        QString text; // a Text
    };

    virtual ~ExportTable() = default;

    virtual int columnCount() const = 0;
    virtual const Column &column(int column) const = 0;
    virtual int lineCount() const = 0;
    virtual LineKind lineKind(int line) const = 0;
    // A group's level from the outermost (0); a data row is one level inside
    // its innermost group; the total line is at 0.
    virtual int level(int line) const = 0;
    virtual int levelCount() const = 0;
    // A group's caption ("CLIENTE : ANA (3)"), or the total line's.
    virtual QString caption(int line) const = 0;
    // Groups: the grouping column's key, the value's text and the rows' count.
    virtual QString groupKey(int line) const = 0;
    virtual QString groupValue(int line) const = 0;
    virtual int groupRowCount(int line) const = 0;
    // The typed value (groups and the total: their sums), and its text as the
    // grid shows it.
    virtual Cell cell(int line, int column) const = 0;
    virtual QString text(int line, int column) const = 0;

protected:
    ExportTable() = default;
    ExportTable(const ExportTable &) = default;
    ExportTable &operator=(const ExportTable &) = default;
};

} // namespace Sobrela
