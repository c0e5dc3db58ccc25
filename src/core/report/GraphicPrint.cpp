/*
 * Prints a list of report pages on a paged device within one painter session. One scale is worked
 * out from the report's and the device's sizes and set on the painter before the first page, so
 * all pages come out at the same size. PageRenderer draws in its own units, and the painter's
 * transform turns these into device dots.
 */
#include "GraphicPrint.h"

#include "core/common/Error.h"
#include "PageRenderer.h"
#include "PageTokens.h"
#include "ReportPages.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace Sobrela {

double GraphicPrint::scaleToFit(const QSizeF &text, const QSizeF &available, bool reduce)
{
    // An empty size would mean a division by zero or a scale of 0. Otherwise the tighter side
    // decides: 200 x 300 on 190 x 270 gives 0.95 and 0.9, hence 0.9.
    if (!reduce || text.isEmpty() || available.isEmpty())
        return 1;
    return std::min({ 1.0, available.width() / text.width(), available.height() / text.height() });
}

double GraphicPrint::scaleOn(const ReportPages &pages, const QPagedPaintDevice &device)
{
    const ReportSettings &s = pages.settings();
    // Millimetres: the layout gives inches to two decimals only.
    return scaleToFit(QSizeF(s.textWidthInches(), s.textHeightInches()) * 25.4,
        device.pageLayout().paintRect(QPageLayout::Millimeter).size(), s.ReduzParaCaber);
}

int GraphicPrint::print(const ReportPages &pages, const QList<int> &order,
    QPagedPaintDevice &device, const PrintProgress &progress)
{
    PageRenderer renderer(pages);
    const PageTokens tokens(pages.lastPage(), pages.settings().TitulodoRelatorio);
    const double scale = scaleOn(pages, device);
    QPainter painter;
    if (!painter.begin(&device))
        throw Error(QStringLiteral("Não foi possível começar a impressão."));
    // The painter's origin is the top left of the paint area; the renderer's
    // text area lies inside its own margins, which the page layout replaces.
    const QPointF textOrigin = renderer.textArea().topLeft();
    // The translation set last acts first on what is drawn: the text area's corner moves to the
    // origin in renderer units, and only then is everything scaled to dots.
    painter.scale(device.logicalDpiX() / PageRenderer::UnitsPerInch * scale,
        device.logicalDpiY() / PageRenderer::UnitsPerInch * scale);
    painter.translate(-textOrigin);
    const int total = static_cast<int>(order.size());
    int done = 0;
    while (done < total) {
        // The painter begins with the first page already open, so a new one is asked for only from
        // the second on.
        if (done > 0 && !device.newPage()) {
            painter.end();
            throw Error(QStringLiteral("A impressão parou: não foi possível começar a página %1.")
                            .arg(done + 1));
        }
        renderer.drawPage(painter, order[done], tokens);
        ++done;
        // The page just drawn is already counted when the progress is asked, so a stop still
        // returns it among the pages done.
        if (progress && !progress(done, total))
            break;
    }
    if (!painter.end())
        throw Error(QStringLiteral("A impressão não pôde ser concluída."));
    return done;
}

} // namespace Sobrela
