/*
 * Receives a closed report from the engine and writes it to the paths set in the public fields, in
 * the order PDF, entry list, ESC/P. showError() sets a flag that showReport() checks first, so an
 * error raised before the report arrives suppresses all the files.
 */
#include "ReportFileOutput.h"

#include "core/common/Error.h"
#include "core/platform/OutputFile.h"
#include "core/platform/StandardOutput.h"
#include "core/report/EntryListWriter.h"
#include "core/report/PageTokens.h"
#include "core/report/PdfExport.h"
#include "core/report/ReportPages.h"
#include "core/report/TextPrint.h"
#include "core/report/TRDprint.h"

#include <QFile>
#include <QTextStream>

namespace Sobrela {

namespace {

void writeTo(const QString &fileName, const std::function<void(QIODevice &)> &write)
{
    if (fileName != QLatin1String("-")) {
        OutputFile::write(fileName, write);
        return;
    }
    QFile out;
    StandardOutput::open(out);
    write(out);
}

} // namespace

void ReportFileOutput::showError(const QString &message)
{
    m_failed = true;
    QTextStream(stderr) << "sobrela-cli: " << message << '\n';
}

void ReportFileOutput::showReport(TRDprint &engine, std::shared_ptr<ReportPages> pages)
{
    if (m_failed)
        return;
    if (!pdfFile.isEmpty())
        PdfExport::write(*pages, pdfFile);
    if (!entriesFile.isEmpty()) {
        writeTo(entriesFile, [&pages](QIODevice &device) {
            const PageTokens tokens(pages->lastPage(), pages->settings().TitulodoRelatorio);
            EntryListWriter::write(*pages, tokens, device);
        });
    }
    if (!escpFile.isEmpty()) {
        QList<int> allPages;
        // Page 1 is asked for even when lastPage() is 0; a lastPage() of 3 gives 1, 2, 3.
        for (int page = 1; page <= std::max(pages->lastPage(), 1); ++page)
            allPages << page;
        // The whole job is built before the output is opened, so a failure here leaves standard
        // output untouched.
        const QByteArray bytes
            = TextPrint::job(*pages, engine.settings, PrinterFamily::Epson, allPages);
        writeTo(escpFile, [&](QIODevice &device) {
            // write() may take fewer bytes than given or return -1; both count as failure.
            if (device.write(bytes) != bytes.size())
                throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                .arg(escpFile, device.errorString()));
        });
    }
}

} // namespace Sobrela
