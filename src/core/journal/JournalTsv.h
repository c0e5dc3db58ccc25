#pragma once

#include "PriceJournal.h"

#include <QSet>
#include <QTextStream>

namespace Sobrela {

// The journal as tab-separated lines for scripts (sobrela-cli historico and
// desfazer): values as plain decimal numbers with a point, dates as
// YYYY-MM-DD, an empty field for null.
class JournalTsv
{
public:
    // One line per run, newest first: id, time, operation, salesperson code,
    // first day, last day, items, status.
    static void writeRuns(PriceJournal &journal, QDate from, QDate to, QTextStream &out);
    // One line per item of the run: coditem, numped, old, new, source, current.
    // Throws Error for a run that is not in the journal.
    static void writeItems(PriceJournal &journal, qint64 run, QTextStream &out);
    // Undoes and writes one line per item: "restaurado", coditem, the value
    // replaced, the value put back; or "mantido", coditem, the value now, and
    // why ("alterado", "inexistente", "fora_da_execucao"). Returns whether
    // every item was restored.
    static bool undo(
        PriceJournal &journal, qint64 run, const QSet<qint64> &onlyItems, QTextStream &out);

    // A value as plain decimal text with a point, as short as reads back
    // exactly; empty for null.
    static QString number(const std::optional<double> &value);
    // An item's coditem, numped, old and new value and source, tab-separated,
    // without the line's end.
    static void writeItemFields(const PriceJournal::Item &item, QTextStream &out);

private:
    static void requireJournal(PriceJournal &journal);
};

} // namespace Sobrela
