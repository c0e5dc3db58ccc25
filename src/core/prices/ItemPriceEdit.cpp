/*
 * Edits the table price of one order item between a read and a conditional update. read() fetches
 * the row by its code and keeps the price twice, as the value read and as the buffer; setText()
 * changes only the buffer. store() sends the buffer on condition that the value read still stands,
 * and reads again on a miss to tell a changed item from one that is gone. store() needs the row
 * still open, so after cancel() or close() it does nothing until the next read().
 */
#include "ItemPriceEdit.h"

#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/journal/PriceJournal.h"
#include "core/journal/PriceStore.h"
#include "core/money/DisplayFormat.h"

#include <QRegularExpression>

#include <cmath>

namespace Sobrela {

ItemPriceEdit::ItemPriceEdit(SqlQuery &qryItem)
    : m_qryItem(qryItem)
    , m_store(std::make_unique<PriceStore>(qryItem.connection()))
{
    m_qryItem.setSql(readStatement());
    m_ptabela = m_qryItem.addField(
        QStringLiteral("ptabela"), FieldType::Float, DisplayFormat::Pattern::Amount);
    m_qryItem.addField(QStringLiteral("coditem"), FieldType::LargeInt);
}

ItemPriceEdit::ItemPriceEdit(DbConnection *connection)
    : ItemPriceEdit(std::make_unique<SqlQuery>(connection, QStringLiteral("qryItem")))
{ }

// The reference taken by the delegated constructor stays valid: moving the pointer into m_ownQuery
// changes the owner, not the query's address.
ItemPriceEdit::ItemPriceEdit(std::unique_ptr<SqlQuery> qryItem)
    : ItemPriceEdit(*qryItem)
{
    m_ownQuery = std::move(qryItem);
}

ItemPriceEdit::~ItemPriceEdit() = default;

QStringList ItemPriceEdit::readStatement()
{
    return { QStringLiteral("select ptabela,coditem from pedidoitens"),
        QStringLiteral("where coditem=:cod") };
}

void ItemPriceEdit::read(qint64 coditem)
{
    m_coditem = coditem;
    // Emptied before the query runs, so that a read that throws leaves no price of the previous
    // item under the new code.
    m_stored.reset();
    m_value.reset();
    m_qryItem.close();
    // The full 64-bit code: a narrower one could name another item.
    m_qryItem.paramByName(QStringLiteral("cod")).setInt64(coditem);
    m_qryItem.open();
    if (!m_ptabela.isNullAt(0))
        m_stored = m_ptabela.floatAt(0);
    m_value = m_stored;
}

bool ItemPriceEdit::hasItem() const
{
    return m_qryItem.isActive() && !m_qryItem.isEmpty();
}

QString ItemPriceEdit::text(const QLocale &locale) const
{
    return m_value ? DisplayFormat::amount(*m_value, locale) : QString();
}

void ItemPriceEdit::setText(const QString &text, const QLocale &locale)
{
    m_value = parse(text, locale);
}

ItemPriceEdit::Store ItemPriceEdit::store()
{
    if (!hasItem() || !isChanged())
        return Store::NothingToStore;
    // Only over the price read: another session's change since stays.
    PriceStore::Price price;
    price.coditem = m_coditem;
    price.value = m_value;
    price.expected = m_stored;
    std::optional<bool> journaled;
    if (m_journal) {
        // No value means the journal could not be used; allowStoringWithout() then throws unless
        // storing without it is agreed to, and the plain store below takes over.
        journaled = m_journal->storeEdit(price);
        if (!journaled)
            m_journal->allowStoringWithout();
    }
    const qint64 found = journaled ? (*journaled ? 1 : 0) : m_store->store(price);
    if (found == 0) {
        // Changed since it was read, or gone: which one, the item read afresh tells.
        const std::optional<double> value = m_value;
        const std::optional<double> before = m_stored;
        read(m_coditem);
        m_current = m_stored;
        m_stored = before;
        m_value = value;
        if (hasItem())
            return Store::ChangedElsewhere;
    }
    // A count of 0 gets here only when the second read found no row.
    if (found != 1)
        throw Error(QStringLiteral("Update failed. Found %1 records").arg(found));
    m_stored = m_value;
    return Store::Stored;
}

void ItemPriceEdit::cancel()
{
    m_value = m_stored;
    m_qryItem.close();
}

void ItemPriceEdit::close()
{
    m_qryItem.close();
}

std::optional<double> ItemPriceEdit::parse(const QString &text, const QLocale &locale)
{
    if (text.isEmpty())
        return std::nullopt;
    // Escaped because a bare "." in the pattern would match any character.
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    // Sign, digits with one decimal separator, optional exponent; blanks
    // around are allowed. A thousands separator is not a number character.
    const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)([eE][+-]?[0-9]+)?\\s*$").arg(point));
    auto refuse = [&text]() -> Error {
        return Error(QStringLiteral("'%1' is not a valid floating point value for field '%2'")
                         .arg(text, QStringLiteral("ptabela")));
    };
    if (!number.match(text).hasMatch())
        throw refuse();
    QString plain = text.trimmed();
    // With a decimal comma, "1,5" becomes "1.5" for the C locale; "1.234,5" was already refused by
    // the pattern.
    plain.replace(locale.decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    // Too small to hold reads as zero; too large is no value.
    if (!std::isfinite(value))
        throw refuse();
    return ok ? value : 0.0;
}

// Judges one character without its place: "1e+" can be typed, and parse() refuses it.
bool ItemPriceEdit::acceptsChar(QChar c, const QLocale &locale)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('E')
        || c == QLatin1Char('e'))
        return true;
    const QString point = locale.decimalPoint();
    return point.size() == 1 && c == point.front();
}

} // namespace Sobrela
