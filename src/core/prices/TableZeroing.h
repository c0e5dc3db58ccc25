#pragma once

#include "core/journal/PriceJournal.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace Sobrela {

class DbConnection;
class SqlQuery;

// The table-price zeroing: one statement that sets ptabela to 0 on every item
// of every order of one salesperson (by the order's own salesperson) dated
// within a period, both days included, with no other condition.
class TableZeroing
{
public:
    // A day as eight digits, "yyyymmdd", formatted here so that nothing but
    // digits reaches the statement. Throws for a day without such a form.
    static QString eightDigits(QDate day);

    // The five lines; the salesperson is the bound integer ":cod".
    static QStringList statement(QDate firstDay, QDate lastDay);

    // Builds the statement in `qryR` (closing it and clearing what it held),
    // binds the salesperson and sends it once. Throws DbError on failure.
    // With a journal, the items it changes are journaled in the same
    // transaction. Returns the journal run, or 0.
    static qint64 run(SqlQuery &qryR, QDate firstDay, QDate lastDay, qint32 salesperson,
        PriceJournal *journal = nullptr);

    // The items the statement would set to 0 now, by the same conditions,
    // with their price now (newValue 0, no source), by order and item code.
    static QList<PriceJournal::Item> preview(
        DbConnection &connection, QDate firstDay, QDate lastDay, qint32 salesperson);
};

} // namespace Sobrela
