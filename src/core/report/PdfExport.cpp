/*
 * Writes a report to PDF by handing each page in turn to a PageRenderer that paints on a
 * QPdfWriter. The writer's resolution and paper are set before painting starts, to match the
 * renderer's units and size. The overload for a file name wraps the one for a device.
 */
#include "PdfExport.h"

#include "core/common/Error.h"
#include "core/platform/OutputFile.h"
#include "PageRenderer.h"
#include "PageTokens.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace Sobrela {

void PdfExport::write(const ReportPages &pages, QIODevice &device)
{
    PageRenderer renderer(pages);
    const QSizeF paper = renderer.paperSize();
    // 72 points over 720 units gives 0.1, so a paper 5760 units wide becomes 576 points.
    const double toPoints = 72.0 / PageRenderer::UnitsPerInch;
    QPdfWriter writer(&device);
    writer.setTitle(pages.settings().TitulodoRelatorio);
    writer.setCreator(QStringLiteral("Sobrela"));
    // One device unit per renderer unit, so that the pages draw untransformed.
    writer.setResolution(static_cast<int>(PageRenderer::UnitsPerInch));
    // ExactMatch keeps a size near a standard one from being taken for it. The margins are zero
    // because the renderer's paper already includes them.
    writer.setPageLayout(QPageLayout(
        QPageSize(QSizeF(paper.width() * toPoints, paper.height() * toPoints), QPageSize::Point,
            pages.settings().TitulodoRelatorio, QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF()));

    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(QStringLiteral("Não foi possível gravar o PDF."));
    const PageTokens tokens(pages.lastPage(), pages.settings().TitulodoRelatorio);
    // A report without pages still gives a PDF of one page.
    const int last = std::max(pages.lastPage(), 1);
    for (int page = 1; page <= last; ++page) {
        // Beginning the painter has already opened the first page.
        if (page > 1)
            writer.newPage();
        renderer.drawPage(painter, page, tokens);
    }
    painter.end();
}

void PdfExport::write(const ReportPages &pages, const QString &fileName)
{
    OutputFile::write(fileName, [&pages](QIODevice &file) { write(pages, file); });
}

QString PdfExport::suggestedFileName(const ReportPages &pages)
{
    QString name = pages.settings().TitulodoRelatorio.trimmed();
    // Control characters are replaced too. "Vendas 01/02" gives "Vendas 01_02.pdf".
    for (QChar &c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    if (name.isEmpty())
        name = QStringLiteral("Relatório");
    return name + QStringLiteral(".pdf");
}

} // namespace Sobrela
