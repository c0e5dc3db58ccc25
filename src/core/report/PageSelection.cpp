/*
 * Turns the user's choice of pages into the flat sequence a job prints. printOrder gathers the
 * pages of the range, with parseList reading a written list, then filters by parity, then
 * reverses, and only then multiplies by copies. The copies are laid out from the finished
 * sequence, so an uncollated job keeps the copies of a page together even in reverse.
 */
#include "PageSelection.h"

#include "core/common/Error.h"

#include <QRegularExpression>

#include <algorithm>

namespace Sobrela {

QList<int> PageSelection::parseList(const QString &text, int pageCount)
{
    // Six digits at most keep toInt from overflowing. An empty part, as in "1,,3" or an empty
    // list, does not match and throws.
    static const QRegularExpression item(
        QStringLiteral("^\\s*(\\d{1,6})\\s*(?:-\\s*(\\d{1,6})\\s*)?$"));
    QList<int> pages;
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QRegularExpressionMatch m = item.match(part);
        if (!m.hasMatch())
            throw Error(QStringLiteral("Lista de páginas inválida: \"%1\". Use números e "
                                       "intervalos separados por vírgulas, como 1,3-5.")
                            .arg(text.trimmed()));
        const int first = m.captured(1).toInt();
        const int last = m.capturedLength(2) ? m.captured(2).toInt() : first;
        if (last < first)
            throw Error(
                QStringLiteral("Intervalo de páginas invertido: \"%1\".").arg(part.trimmed()));
        // Both ends are checked before the range is expanded, so the loop below is bounded by
        // pageCount.
        for (int page : { first, last }) {
            if (page < 1 || page > pageCount)
                throw Error(QStringLiteral("A página %1 não existe: o relatório tem %2 página(s).")
                                .arg(page)
                                .arg(pageCount));
        }
        for (int page = first; page <= last; ++page) {
            // A repeated page keeps its first place: "5,3-5" gives 5, 3, 4.
            if (!pages.contains(page))
                pages << page;
        }
    }
    return pages;
}

QList<int> PageSelection::printOrder(int pageCount) const
{
    QList<int> pages;
    switch (range) {
    case Range::All:
        for (int page = 1; page <= pageCount; ++page)
            pages << page;
        break;
    case Range::Current:
        if (currentPage >= 1 && currentPage <= pageCount)
            pages << currentPage;
        break;
    case Range::List:
        pages = parseList(list, pageCount);
        break;
    }
    if (parity != Parity::All) {
        // Parity goes by page number, not by place in the list.
        const int remainder = parity == Parity::Odd ? 1 : 0;
        pages.erase(std::remove_if(pages.begin(), pages.end(),
                        [remainder](int page) { return page % 2 != remainder; }),
            pages.end());
    }
    if (reverse)
        std::reverse(pages.begin(), pages.end());

    QList<int> order;
    const int n = std::max(copies, 1);
    // With pages 3, 2, 1 and two copies, collated gives 3, 2, 1, 3, 2, 1 and uncollated 3, 3, 2,
    // 2, 1, 1.
    if (collate) {
        for (int copy = 0; copy < n; ++copy)
            order += pages;
    } else {
        for (int page : pages) {
            for (int copy = 0; copy < n; ++copy)
                order << page;
        }
    }
    return order;
}

} // namespace Sobrela
