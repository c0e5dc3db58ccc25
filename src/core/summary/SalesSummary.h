#pragma once

#include "core/money/Money.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace Sobrela {

class SqlQuery;

// "Resumo por vendedor": for a period and an invoicing filter, one line per
// salesperson of the salesperson list, in the list's order, and a total line.
// A line sums exactly the rows the item search lists for that salesperson,
// each addition rounded by itself in the search's order (by order, then item),
// so that it equals the main window's totals to the last ten-thousandth; the
// percentages are worked out from the summed amounts, as the grid's are.
// All salespeople come from one statement, whose rows are summed here.
class SalesSummary
{
    Q_DECLARE_TR_FUNCTIONS(SalesSummary)

public:
    struct Line
    {
        qint32 code = 0;
        QString name;
        int orders = 0; // distinct orders among the items
        int items = 0; // rows the item search lists
        Money sales; // qt x punit
        Money sobrela;
        Money tableAmount; // qt x ptabela, over the items with a table price
        Money pricedSobrela; // sobrela over the same items
        // Items whose table price is null or 0: those the correction with
        // "SOMENTE P.TABELA ZERADA" would repair.
        int withoutTablePrice = 0;

        // In percent; none when the divisor is 0.
        std::optional<double> sobrelaOfSales() const;
        std::optional<double> sobrelaOfTable() const;
    };

    enum Column {
        Code,
        Name,
        Orders,
        Items,
        Sales,
        Sobrela,
        SobrelaOfSales,
        SobrelaOfTable,
        WithoutTablePrice,
        ColumnCount
    };
    static QString caption(int column);
    // The name a machine reads the column by (JSON, the CLI's TSV header).
    static QString key(int column);
    // Whether the column holds whole numbers (code and counts).
    static bool isCount(int column);
    // A line's value under a column: code and counts as qint64, amounts and
    // percentages as double (a percentage in percent), the name as text;
    // none for a percentage without a divisor. The total line has no code
    // and "Total" for its name.
    static QVariant value(const Line &line, int column, bool total = false);
    // The value as the window shows it, in the user's locale.
    static QString text(const Line &line, int column, bool total = false);

    // The statement: the item search's, for every salesperson flagged to
    // receive commission at once, with the columns the sums need, ordered by
    // salesperson and then as the search orders. Parameters d1 and d2.
    static QStringList statement(int filterPosition);
    // Who of those rows' salespeople has any: one row per codfunc, the items
    // themselves not fetched. Parameters d1 and d2.
    static QStringList salespeopleStatement(int filterPosition);
    // The same rows with every field of the item row, in the search's order
    // within the period (for the chart of the whole office).
    static QStringList itemStatement(int filterPosition);

    // Runs the statement on `rows` (closing what it held) and sums it into
    // one line per row of the open salesperson list (fields codfunc and
    // nome). Throws on failure: "<list>: Field 'codfunc' not found" while
    // the list is closed, the server's errors, and "Invalid floating point
    // operation" on an overflow.
    static SalesSummary run(SqlQuery &rows, const SqlQuery &salespeople, QDate firstDay,
        QDate lastDay, int filterPosition);

    // Sums an open result with the statement's columns into lines for the
    // salespeople given, in their order; rows of anyone else are left out.
    static SalesSummary sum(const SqlQuery &rows, std::vector<Line> salespeople);

    QDate firstDay() const { return m_firstDay; }
    QDate lastDay() const { return m_lastDay; }
    int filterPosition() const { return m_filter; }
    const std::vector<Line> &lines() const { return m_lines; }
    // The sums over every row of the lines; its orders count each order
    // once, even when its items belong to several salespeople.
    const Line &total() const { return m_total; }

private:
    std::vector<Line> m_lines;
    Line m_total;
    QDate m_firstDay;
    QDate m_lastDay;
    int m_filter = 0;
};

} // namespace Sobrela
