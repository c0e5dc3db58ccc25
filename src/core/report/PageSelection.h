#pragma once

#include <QList>
#include <QString>

namespace Sobrela {

// Which pages a print job prints, and in what order: all pages, the current
// page or a list of pages and ranges ("1,3-5"), optionally only the odd or
// the even ones, in reverse order, and how many copies, collated or not.
class PageSelection
{
public:
    enum class Range { All, Current, List };
    enum class Parity { All, Odd, Even };

    Range range = Range::All;
    int currentPage = 1;
    QString list; // for Range::List
    Parity parity = Parity::All;
    bool reverse = false;
    int copies = 1;
    bool collate = true;

    // The pages of a list such as "1,3-5", in the order written, each once.
    // Throws Error with a message for the user when the text does not parse
    // or names a page the report does not have.
    static QList<int> parseList(const QString &text, int pageCount);

    // The pages to print, one entry per printed page, copies included.
    // Throws like parseList.
    QList<int> printOrder(int pageCount) const;
};

} // namespace Sobrela
