/*
 * Paints a strip of cells beside the view's lines and passes clicks on to the view. Apart from the
 * header height it keeps no state: line height, first visible line and current line are asked of
 * the view at each paint. It connects to none of the view's signals, so a scroll or a new current
 * line shows at the next repaint.
 */
#include "GridIndicator.h"

#include "GridTableView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace Sobrela {

GridIndicator::GridIndicator(GridTableView *view)
    : QWidget(view)
    , m_view(view)
{
    setFocusPolicy(Qt::NoFocus);
}

void GridIndicator::setHeaderHeight(int height)
{
    m_headerHeight = height;
    update();
}

// The strip's y includes the header cell, the view's does not: y 50 under a header of 20 is asked
// for as 30.
int GridIndicator::lineAt(int y) const
{
    return m_view->lineAt(y - m_headerHeight);
}

void GridIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionHeader corner;
    corner.initFrom(this);
    corner.rect = QRect(0, 0, width(), m_headerHeight);
    corner.orientation = Qt::Horizontal;
    corner.position = QStyleOptionHeader::Beginning;
    style()->drawControl(QStyle::CE_HeaderSection, &corner, &painter, this);

    const int lineHeight = m_view->lineHeight();
    const int first = m_view->firstVisibleLine();
    const int count = m_view->rowModelLineCount();
    const int current = m_view->currentLine();
    const QColor face = palette().color(QPalette::Button);
    const QColor edge = face.darker(125);
    painter.fillRect(QRect(0, m_headerHeight, width(), height() - m_headerHeight), face);
    painter.setPen(edge);
    painter.drawLine(width() - 1, m_headerHeight, width() - 1, height());
    // Ends at the last line or at the bottom edge, whichever comes first; the lowest cell may be
    // cut off.
    for (int line = first, y = m_headerHeight; line < count && y < height();
         ++line, y += lineHeight) {
        painter.setPen(edge);
        painter.drawLine(0, y + lineHeight - 1, width() - 1, y + lineHeight - 1);
        if (line != current)
            continue;
        // A solid triangle pointing at the row.
        const int h = std::min(lineHeight - 6, width() - 4) | 1;
        // The height was made odd so that the tip falls on a middle pixel. With lines of 20 and a
        // width of 16 it is 13: the top is 3 below the line's start, the left is 4 and the tip is
        // at x 10.
        const int top = y + (lineHeight - h) / 2;
        const int left = (width() - (h + 1) / 2) / 2;
        QPolygon triangle;
        triangle << QPoint(left, top) << QPoint(left + h / 2, top + h / 2)
                 << QPoint(left, top + h - 1);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        painter.drawPolygon(triangle);
    }
}

void GridIndicator::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The strip itself takes no focus, so the keyboard focus is handed to the view.
    m_view->setFocus(Qt::MouseFocusReason);
    const int line = lineAt(event->position().toPoint().y());
    if (line >= 0)
        m_view->focusLine(line);
}

void GridIndicator::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first press of the pair has already gone through mousePressEvent().
    if (event->button() == Qt::LeftButton)
        Q_EMIT m_view->gridDoubleClicked();
}

} // namespace Sobrela
