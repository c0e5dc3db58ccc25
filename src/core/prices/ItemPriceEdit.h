#pragma once

#include "core/data/SqlField.h"

#include <QLocale>
#include <QString>

#include <memory>
#include <optional>

namespace Sobrela {

class DbConnection;
class PriceJournal;
class PriceStore;
class SqlQuery;

// The data side of the item price edit dialog: the item's table price read
// afresh by its code into qryItem, the edit buffer the edit box writes into,
// and its store (see PriceStore).
//
// The item is read and updated by its full 64-bit code, so no other item can
// be read or written in its place. Nothing is ever inserted: with no item
// read there is nothing to store. Errors are thrown (Error, DbError; with a
// journal that cannot be used and no consent, PriceJournal::Declined).
class ItemPriceEdit
{
public:
    // Gives `qryItem` its statement and declares its two fields.
    explicit ItemPriceEdit(SqlQuery &qryItem);
    // The same on a query of its own, "qryItem" on `connection`.
    explicit ItemPriceEdit(DbConnection *connection);
    ~ItemPriceEdit();
    ItemPriceEdit(const ItemPriceEdit &) = delete;
    ItemPriceEdit &operator=(const ItemPriceEdit &) = delete;

    static QStringList readStatement();

    // Reads the item afresh. hasItem() tells whether it exists.
    void read(qint64 coditem);
    bool hasItem() const;
    qint64 coditem() const { return m_coditem; }

    // The edit buffer: the value read until a text is taken into it.
    std::optional<double> value() const { return m_value; }
    std::optional<double> storedValue() const { return m_stored; }
    bool isChanged() const { return m_value != m_stored; }
    // The buffer in "##,##0.00"; empty for null.
    QString text(const QLocale &locale = QLocale()) const;
    // Takes a typed text into the buffer (see parse); throws for a text that
    // is not a number and leaves the buffer as it was.
    void setText(const QString &text, const QLocale &locale = QLocale());

    enum class Store { NothingToStore, Stored, ChangedElsewhere };
    // Sends one update when the buffer differs from the value read (null
    // against a value counts), only over that value: when another session
    // changed the item's price since it was read, nothing is stored, the
    // price now is kept (currentValue) and the result says so. Fails with
    // "Update failed. Found %d records" when the item is gone.
    Store store();
    // After ChangedElsewhere: the item's price found then.
    std::optional<double> currentValue() const { return m_current; }
    // After ChangedElsewhere, to store over the price found (it becomes the
    // value read) with the next store(); the buffer stays.
    void takeCurrentAsRead() { m_stored = m_current; }
    // Journals every store from now on, in one transaction with it.
    void setJournal(PriceJournal *journal) { m_journal = journal; }
    // Drops the edit and closes qryItem.
    void cancel();
    // Closes qryItem, the edit kept: hasItem() is false until the next read().
    void close();

    // A number in the locale, its thousands separator not read; an exponent
    // is allowed. Empty text is null. Throws "'%s' is not a valid floating
    // point value for field 'ptabela'".
    static std::optional<double> parse(const QString &text, const QLocale &locale = QLocale());
    // The characters the edit box takes: digits, "+", "-", "E", "e" and the
    // locale's decimal separator.
    static bool acceptsChar(QChar c, const QLocale &locale = QLocale());

private:
    explicit ItemPriceEdit(std::unique_ptr<SqlQuery> qryItem);

    // Set only when the edit made qryItem itself; first, so that it is freed last.
    std::unique_ptr<SqlQuery> m_ownQuery;
    SqlQuery &m_qryItem;
    std::unique_ptr<PriceStore> m_store; // without the journal
    PriceJournal *m_journal = nullptr;
    SqlField m_ptabela;
    qint64 m_coditem = 0;
    std::optional<double> m_stored;
    std::optional<double> m_value;
    std::optional<double> m_current;
};

} // namespace Sobrela
