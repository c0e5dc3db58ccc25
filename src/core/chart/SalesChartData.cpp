/*
 * Builds the chart's values from the item rows in two passes. The first widens the period to cover
 * the dated items and lays out one Day per calendar day; the second adds each row to its day and
 * its customer, relying on the first for valid day indexes. The customers are then ranked and cut
 * to the highest few.
 */
#include "SalesChartData.h"

#include "core/data/SqlQuery.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

namespace Sobrela {

SalesChartData SalesChartData::fromItems(const SqlQuery &items, QDate firstDay, QDate lastDay)
{
    const SqlField dtpedido = items.fieldByName(QStringLiteral("dtpedido"));
    const SqlField qt = items.fieldByName(QStringLiteral("qt"));
    const SqlField punit = items.fieldByName(QStringLiteral("punit"));
    const SqlField sobrela = items.fieldByName(QStringLiteral("SOBRELA"));
    const SqlField codcli = items.fieldByName(QStringLiteral("codcli"));
    const SqlField cliente = items.fieldByName(QStringLiteral("cliente"));

    SalesChartData data;
    data.m_itemCount = items.recordCount();
    for (int row = 0; row < data.m_itemCount; ++row) {
        const QDate date = dtpedido.dateAt(row);
        if (!date.isValid())
            continue;
        // An invalid bound is filled in from the items' own dates.
        if (!firstDay.isValid() || date < firstDay)
            firstDay = date;
        if (!lastDay.isValid() || date > lastDay)
            lastDay = date;
    }
    if (firstDay.isValid() && lastDay.isValid() && firstDay <= lastDay) {
        // Both ends count: 1 to 30 June is 29 days apart and gives 30 entries.
        const qint64 dayCount = firstDay.daysTo(lastDay) + 1;
        data.m_days.resize(static_cast<size_t>(dayCount));
        for (qint64 i = 0; i < dayCount; ++i)
            data.m_days[static_cast<size_t>(i)].date = firstDay.addDays(i);
    }

    // Maps a customer code to a position in the vector, not to a pointer, because push_back() may
    // move the elements.
    QHash<qint64, size_t> customerIndex;
    std::vector<Customer> customers;
    for (int row = 0; row < data.m_itemCount; ++row) {
        // As the search totals it: the sale formed in extended precision, then added.
        const long double sale = static_cast<long double>(qt.floatAt(row))
            * static_cast<long double>(punit.floatAt(row));
        const long double itemSobrela = sobrela.floatAt(row);
        const QDate date = dtpedido.dateAt(row);
        // A row without a valid date has no day to go to, but still counts for its customer below.
        if (date.isValid()) {
            Day &day = data.m_days[static_cast<size_t>(firstDay.daysTo(date))];
            day.sales.addAmount(sale);
            day.sobrela.addAmount(itemSobrela);
        }
        const qint64 code = codcli.largeIntAt(row);
        auto found = customerIndex.constFind(code);
        if (found == customerIndex.constEnd()) {
            found = customerIndex.insert(code, customers.size());
            // The name comes from the first row with this code; later rows add only their sobrela.
            customers.push_back({ code, cliente.stringAt(row), Money() });
        }
        customers[*found].sobrela.addAmount(itemSobrela);
    }

    // Equal sobrela goes by name, in the program's locale's alphabetical order
    // (not the C library's), and then by code, so that the same search always
    // shows the same ten customers in the same order.
    QCollator byNameOrder { QLocale() };
    byNameOrder.setCaseSensitivity(Qt::CaseInsensitive);
    const auto higher = [&byNameOrder](const Customer &a, const Customer &b) {
        if (a.sobrela.count() != b.sobrela.count())
            return a.sobrela.count() > b.sobrela.count();
        const int byName = byNameOrder.compare(a.name, b.name);
        if (byName != 0)
            return byName < 0;
        return a.code < b.code;
    };
    // With 4 customers all 4 are ranked; with 25 only the first 10 places are sorted.
    const size_t shown = std::min(customers.size(), static_cast<size_t>(TopCustomerCount));
    std::partial_sort(customers.begin(), customers.begin() + static_cast<std::ptrdiff_t>(shown),
        customers.end(), higher);
    customers.resize(shown);
    data.m_topCustomers = std::move(customers);
    return data;
}

} // namespace Sobrela
