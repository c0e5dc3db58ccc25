/*
 * Lists the CUPS queues and sends raw jobs to them over the default server connection. print runs
 * check, then creates a job, streams one document into it and finishes it; a failure after the job
 * exists cancels the job and is thrown. Destinations that CUPS allocates are freed by the method
 * that asked for them, once the needed values are copied out.
 */
#include "RawPrintQueue.h"

#include "core/common/Error.h"

#include <cups/cups.h>

namespace Sobrela {

namespace {

// Tells the error of the latest CUPS call, so it must be read before making another.
QString cupsMessage()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

QStringList RawPrintQueue::printers()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // An instance is a named set of options on the same queue; listing it would repeat the
        // queue's name.
        if (!dests[i].instance)
            names << QString::fromUtf8(dests[i].name);
    }
    cupsFreeDests(count, dests);
    return names;
}

QString RawPrintQueue::defaultPrinter()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    // Null names ask for the default. The result points into dests, so its name is copied before
    // the list is freed.
    const cups_dest_t *dest = cupsGetDest(nullptr, nullptr, count, dests);
    const QString name = dest ? QString::fromUtf8(dest->name) : QString();
    cupsFreeDests(count, dests);
    return name;
}

void RawPrintQueue::check(const QString &printer)
{
    // An empty name would name the default destination.
    if (printer.isEmpty())
        throw Error(QStringLiteral("Nenhuma impressora foi escolhida."));
    const QByteArray name = printer.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        throw Error(QStringLiteral("A impressora \"%1\" não foi encontrada.").arg(printer));
    const char *state = cupsGetOption("printer-state", dest->num_options, dest->options);
    const char *accepting
        = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    // The option strings belong to dest, so both answers are worked out before it is freed, and it
    // is freed before the throw. An attribute that is not reported counts as no obstacle.
    const bool stopped = state && QByteArray(state) == "5";
    const bool refusing = accepting && QByteArray(accepting) == "false";
    cupsFreeDests(1, dest);
    if (stopped || refusing)
        throw Error(
            QStringLiteral("A impressora \"%1\" está %2. Nada foi impresso.")
                .arg(printer,
                    stopped ? QStringLiteral("parada") : QStringLiteral("recusando trabalhos")));
}

void RawPrintQueue::print(const QString &printer, const QString &title, const QByteArray &data)
{
    check(printer);
    const QByteArray name = printer.toUtf8();
    const QByteArray jobTitle = title.toUtf8();
    const int job
        = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), jobTitle.constData(), 0, nullptr);
    if (job == 0)
        throw Error(QStringLiteral("A impressora \"%1\" recusou o trabalho: %2")
                        .arg(printer, cupsMessage()));
    bool sent = cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, jobTitle.constData(),
                    CUPS_FORMAT_RAW, 1)
        == HTTP_STATUS_CONTINUE;
    if (sent && !data.isEmpty())
        sent = cupsWriteRequestData(
                   CUPS_HTTP_DEFAULT, data.constData(), static_cast<size_t>(data.size()))
            == HTTP_STATUS_CONTINUE;
    // Called even after a failed write, to end the request that was begun. Status codes up to
    // IPP_STATUS_OK_CONFLICTING count as success.
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    if (!sent || finished > IPP_STATUS_OK_CONFLICTING) {
        // Taken before the cancel, whose own result would replace it.
        const QString message = cupsMessage();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
        throw Error(
            QStringLiteral("A impressão na impressora \"%1\" falhou: %2").arg(printer, message));
    }
}

} // namespace Sobrela
