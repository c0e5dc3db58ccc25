/*
 * Draws one report page at a chosen zoom, repainting only the lines near the exposed area. Sizes
 * and positions come from the renderer in paper units, and scaleFor() turns them into pixels for
 * the widget's size, the highlight and the text alike. A new set of pages or a new zoom resizes
 * the widget; a new page or highlight only repaints it.
 */
#include "ReportPageView.h"

#include "core/report/PageTokens.h"

#include <QPainter>
#include <QPaintEvent>

#include <cmath>

namespace Sobrela {

ReportPageView::ReportPageView(QWidget *parent)
    : QWidget(parent)
{
    // Qt then does not clear the background first, so paintEvent() must fill the whole exposed
    // area itself, even with no pages.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

ReportPageView::~ReportPageView() = default;

void ReportPageView::setPages(std::shared_ptr<const ReportPages> pages)
{
    // The renderer is built on the pages object, so it goes before the pages it was made from can
    // be released.
    m_renderer.reset();
    m_pages = std::move(pages);
    if (m_pages)
        m_renderer = std::make_unique<PageRenderer>(*m_pages);
    m_page = 1;
    m_highlight.reset();
    updateSize();
    update();
}

void ReportPageView::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    update();
}

void ReportPageView::setZoom(int percent)
{
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    updateSize();
    update();
}

void ReportPageView::setHighlight(std::optional<Highlight> highlight)
{
    m_highlight = highlight;
    update();
}

double ReportPageView::scaleFor(int percent) const
{
    // Pixels per paper unit: on a 96 dpi screen, 150 percent gives 144 / UnitsPerInch.
    return percent / 100.0 * logicalDpiX() / PageRenderer::UnitsPerInch;
}

QSizeF ReportPageView::paperAt100() const
{
    return m_renderer ? m_renderer->paperSize() * scaleFor(100) : QSizeF();
}

QSize ReportPageView::sizeHint() const
{
    if (!m_renderer)
        return QSize();
    const QSizeF size = m_renderer->paperSize() * scaleFor(m_zoom);
    return QSize(
        static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

void ReportPageView::updateSize()
{
    setFixedSize(sizeHint());
}

QRect ReportPageView::highlightRect() const
{
    if (!m_renderer || !m_highlight || m_highlight->entry < 0
        || m_highlight->entry >= m_pages->entryCount())
        return QRect();
    const ReportPages::Entry &e = m_pages->entry(m_highlight->entry);
    // A highlight on another page is kept, and shows once that page is set.
    if (e.page != m_page)
        return QRect();
    const double scale = scaleFor(m_zoom);
    const QRectF r = m_renderer->characterRect(e, m_highlight->from, m_highlight->length);
    return QRectF(r.topLeft() * scale, r.size() * scale).toAlignedRect();
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const ReportSettings settings = m_pages ? m_pages->settings() : ReportSettings();
    const TColor paper = settings.OpcoesPreview.CorPapelPreview;
    // The lowest byte of the colour is red: 0x0080FF gives red 255, green 128, blue 0.
    painter.fillRect(event->rect(),
        QColor(static_cast<int>(paper & 0xFF), static_cast<int>((paper >> 8) & 0xFF),
            static_cast<int>((paper >> 16) & 0xFF)));
    if (!m_renderer)
        return;
    // Filled before the text, which would otherwise be covered, and before the painter is scaled,
    // since the rectangle is already in pixels.
    const QRect mark = highlightRect();
    if (!mark.isNull())
        painter.fillRect(mark, QColor(255, 230, 0));

    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = scaleFor(m_zoom);
    painter.scale(scale, scale);
    // Lines that the exposed band touches, one more on each side for accents
    // and descenders that reach into the neighbouring line.
    const QRectF area = m_renderer->textArea();
    const double lineHeight = m_renderer->lineHeight();
    const int first
        = static_cast<int>(std::floor((event->rect().top() / scale - area.top()) / lineHeight));
    const int last
        = static_cast<int>(std::ceil((event->rect().bottom() / scale - area.top()) / lineHeight))
        + 1;
    const PageTokens tokens(m_pages->lastPage(), settings.TitulodoRelatorio);
    m_renderer->drawPage(painter, m_page, tokens, std::max(first, 1), last);
    ++m_pagesDrawn;
}

} // namespace Sobrela
