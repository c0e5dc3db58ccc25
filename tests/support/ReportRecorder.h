#pragma once

#include "core/report/EntryListWriter.h"
#include "core/report/PageTokens.h"
#include "core/report/ReportPages.h"
#include "core/report/ReportPresenter.h"

#include <QBuffer>
#include <QStringList>

#include <memory>
#include <vector>

namespace Sobrela {

// Stands in for the dialogs: records the engine errors told to it and keeps
// every closed report, apart by whether it was to be shown or printed.
class ReportRecorder : public ReportPresenter
{
public:
    void showError(const QString &message) override { errors << message; }
    void showReport(TRDprint &, std::shared_ptr<ReportPages> pages) override
    {
        reports.push_back(std::move(pages));
    }
    void printReport(TRDprint &, std::shared_ptr<ReportPages> pages) override
    {
        printedAtOnce.push_back(std::move(pages));
    }

    QStringList errors;
    std::vector<std::shared_ptr<ReportPages>> reports;
    // Reports closed with the preview option off.
    std::vector<std::shared_ptr<ReportPages>> printedAtOnce;
};

// The placed texts of a report as --entradas lists them (tokens replaced, as
// drawn at the given moment), one string per text.
inline QStringList entryLines(
    const ReportPages &pages, const QDateTime &now = QDateTime(QDate(2026, 3, 20), QTime(14, 5, 9)))
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EntryListWriter::write(
        pages, PageTokens(pages.lastPage(), pages.settings().TitulodoRelatorio, now), buffer);
    QStringList lines = QString::fromUtf8(buffer.data()).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

} // namespace Sobrela
