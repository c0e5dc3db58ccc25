/*
 * Writes journal runs, items and undo results to a text stream, one line for each. The public
 * writers and undo first call requireJournal, because the journal's own reading calls do not check
 * that its tables are there. Fields keep the stored codes and do not depend on the locale, so a
 * script can compare them as they stand.
 */
#include "JournalTsv.h"

#include "core/common/Error.h"

#include <QCoreApplication>

#include <charconv>
#include <cmath>

namespace Sobrela {

namespace {

QString day(QDate value)
{
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

QString JournalTsv::number(const std::optional<double> &value)
{
    // Infinity and NaN have no decimal digits and are written as null is, with an empty field.
    if (!value || !std::isfinite(*value))
        return QString();
    // Fixed notation of a double needs at most 309 digits before the point, or under 350
    // characters for the smallest values with their leading zeros, so the buffer is large enough.
    char text[400];
    const std::to_chars_result written
        = std::to_chars(text, text + sizeof text, *value, std::chars_format::fixed);
    return QString::fromLatin1(text, static_cast<qsizetype>(written.ptr - text));
}

void JournalTsv::requireJournal(PriceJournal &journal)
{
    // ensureReady may create the tables. A lost connection leaves it as an exception of its own
    // and is not reworded here.
    if (!journal.ensureReady())
        throw Error(QCoreApplication::translate(
            "JournalTsv", "O histórico de preços (banco \"%1\") não pode ser usado: %2")
                        .arg(journal.database(), journal.problem()));
}

void JournalTsv::writeRuns(PriceJournal &journal, QDate from, QDate to, QTextStream &out)
{
    requireJournal(journal);
    for (const PriceJournal::Run &run : journal.runs(from, to)) {
        // A failed run carries the position it failed at, as in "falhou:4".
        QString status = run.status;
        if (status == QLatin1String("falhou"))
            status += QLatin1Char(':') + QString::number(run.failedAt);
        out << run.id << '\t' << run.started.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) << '\t'
            << run.operation << '\t'
            << (run.salesperson ? QString::number(*run.salesperson) : QString()) << '\t'
            << day(run.firstDay) << '\t' << day(run.lastDay) << '\t' << run.items << '\t' << status
            << '\n';
    }
}

void JournalTsv::writeItems(PriceJournal &journal, qint64 run, QTextStream &out)
{
    requireJournal(journal);
    // Without this test an unknown id would look like a run that has no items.
    if (!journal.run(run))
        throw Error(
            QCoreApplication::translate("JournalTsv", "A execução %1 não está no histórico.")
                .arg(run));
    for (const PriceJournal::Item &item : journal.items(run)) {
        writeItemFields(item, out);
        out << '\t' << number(item.current) << '\n';
    }
}

void JournalTsv::writeItemFields(const PriceJournal::Item &item, QTextStream &out)
{
    out << item.coditem << '\t' << (item.numped ? QString::number(*item.numped) : QString()) << '\t'
        << number(item.oldValue) << '\t' << number(item.newValue) << '\t' << item.source;
}

bool JournalTsv::undo(
    PriceJournal &journal, qint64 run, const QSet<qint64> &onlyItems, QTextStream &out)
{
    requireJournal(journal);
    const PriceJournal::UndoResult result = journal.undo(run, onlyItems);
    // The journal has already swapped the two values: for a run that changed 10 to 12, this line
    // gives 12 and then 10.
    for (const PriceJournal::Item &item : result.restored)
        out << "restaurado\t" << item.coditem << '\t' << number(item.oldValue) << '\t'
            << number(item.newValue) << '\n';
    for (const PriceJournal::Item &item : result.leftAlone) {
        // The id is tested first: a code that is not in the run comes as a bare Item with id 0,
        // and its exists flag says nothing about the item.
        const char *why = item.id == 0 ? "fora_da_execucao"
            : item.exists              ? "alterado"
                                       : "inexistente";
        out << "mantido\t" << item.coditem << '\t' << number(item.current) << '\t' << why << '\n';
    }
    return result.leftAlone.isEmpty();
}

} // namespace Sobrela
