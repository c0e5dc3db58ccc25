#pragma once

#include "core/money/Money.h"

#include <QDate>
#include <QString>

#include <vector>

namespace Sobrela {

class SqlQuery;

// What the chart of a search shows, taken from the item result set: the
// sales (qt x punit) and the sobrela of every day of the period, and the
// customers with the highest sobrela. Sums use the money addition, each
// addition rounded by itself, so that the days add up to the bottom panel's
// totals. Plain values: the caller owns the result and the result set is
// only read (its cursor is not moved).
class SalesChartData
{
public:
    static constexpr int TopCustomerCount = 10;

    struct Day
    {
        QDate date;
        Money sales;
        Money sobrela;
    };
    struct Customer
    {
        qint64 code = 0; // codcli
        QString name;
        Money sobrela;
    };

    // Every day from firstDay to lastDay, days without items at 0; an item
    // dated outside the period (the search returns none) widens it rather
    // than being dropped. Throws the result set's errors ("Field not found",
    // "Invalid floating point operation" on an overflow).
    static SalesChartData fromItems(const SqlQuery &items, QDate firstDay, QDate lastDay);

    bool isEmpty() const { return m_itemCount == 0; }
    int itemCount() const { return m_itemCount; }
    const std::vector<Day> &days() const { return m_days; }
    // Highest sobrela first, at most TopCustomerCount.
    const std::vector<Customer> &topCustomers() const { return m_topCustomers; }

private:
    int m_itemCount = 0;
    std::vector<Day> m_days;
    std::vector<Customer> m_topCustomers;
};

} // namespace Sobrela
