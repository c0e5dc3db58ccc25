#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Sobrela {

// The system's print queues, for text output to dot-matrix printers: a job
// goes to the queue as raw data, untouched by any driver, under the report's
// title. Through CUPS on Unix, through the spooler on Windows. Errors (no
// such printer, a stopped printer, a refused job) are thrown as Error with a
// message for the user; nothing is printed in part on purpose.
class RawPrintQueue
{
public:
    static QStringList printers();
    static QString defaultPrinter();
    // Throws when the printer is missing, stopped or refusing jobs.
    static void check(const QString &printer);
    static void print(const QString &printer, const QString &title, const QByteArray &data);
};

} // namespace Sobrela
