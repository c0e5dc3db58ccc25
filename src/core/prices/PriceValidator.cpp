#include "PriceValidator.h"

#include "ItemPriceEdit.h"

#include <algorithm>

namespace Sobrela {

PriceValidator::PriceValidator(QObject *parent)
    : QValidator(parent)
{ }

QValidator::State PriceValidator::validate(QString &input, int &) const
{
    // What the change put in is what lies between the part it kept at the
    // start and the part it kept at the end.
    const qsizetype common = std::min(input.size(), m_shown.size());
    qsizetype kept = 0;
    while (kept < common && input.at(kept) == m_shown.at(kept))
        ++kept;
    qsizetype keptAtEnd = 0;
    while (keptAtEnd < common - kept
        && input.at(input.size() - 1 - keptAtEnd) == m_shown.at(m_shown.size() - 1 - keptAtEnd))
        ++keptAtEnd;
    const QStringView added = QStringView(input).mid(kept, input.size() - kept - keptAtEnd);
    const bool allTaken = std::all_of(added.begin(), added.end(),
        [this](QChar c) { return ItemPriceEdit::acceptsChar(c, locale()); });
    return allTaken ? Acceptable : Invalid;
}

} // namespace Sobrela
