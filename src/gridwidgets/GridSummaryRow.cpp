/*
 * Paints the row model's sums in bold under the columns they belong to. Positions and widths are
 * read from the view's header at each paint, and the signals connected in the constructor ask for
 * a repaint when columns or scrolling change. A model reset goes through modelChanged(), which
 * also hides the row when there are no sums.
 */
#include "GridSummaryRow.h"

#include "GridHeader.h"
#include "gridmodel/GridRowModel.h"
#include "GridTableView.h"

#include <QPainter>
#include <QScrollBar>

namespace Sobrela {

GridSummaryRow::GridSummaryRow(GridTableView *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
{
    setObjectName(QStringLiteral("gridSummaryRow"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto repaint = [this] { update(); };
    GridHeader *header = view->header();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    // Only the row model that the view has at this moment is connected, so the view needs its
    // model before this row is made.
    if (GridRowModel *rows = view->rowModel()) {
        connect(rows, &QAbstractItemModel::modelReset, this, &GridSummaryRow::modelChanged);
        connect(rows, &GridRowModel::arrangementChanged, this, repaint);
    }
    modelChanged();
}

void GridSummaryRow::modelChanged()
{
    const GridRowModel *rows = m_view->rowModel();
    setVisible(rows && rows->hasSums());
    update();
}

// The vertical size policy is Fixed, so this height is the one the layout uses.
QSize GridSummaryRow::sizeHint() const
{
    return QSize(0, m_view->lineHeight() + 2);
}

QString GridSummaryRow::text(int column) const
{
    const GridRowModel *rows = m_view->rowModel();
    return rows ? rows->summaryData(column).toString() : QString();
}

void GridSummaryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    painter.fillRect(rect(), face);
    painter.setPen(face.darker(125));
    painter.drawLine(0, 0, width(), 0);
    // Cells line up with the view's columns wherever the view sits.
    const QWidget *viewport = m_view->viewport();
    // Both positions are taken in the shared window, as the view and this row need not have the
    // same parent. A viewport at 30 and a row at 10 give 20.
    const int left = viewport->mapTo(window(), QPoint()).x() - mapTo(window(), QPoint()).x();
    const GridHeader *header = m_view->header();
    painter.setPen(palette().color(QPalette::Text));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    // Measured with the same bold font that the painter uses, or elided sums would not fit.
    const QFontMetrics metrics(bold);
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        const QString sum = text(column);
        if (sum.isEmpty())
            continue;
        const int x = header->sectionViewportPosition(column);
        const int w = header->sectionSize(column);
        // Skips columns scrolled wholly out of sight, such as one at x -120 with a width of 100.
        if (x + w <= 0 || x >= viewport->width())
            continue;
        const QRect cell(left + x, 1, w, height() - 1);
        // Keeps the sum of a partly scrolled column from spilling past the viewport's sides.
        painter.setClipRect(QRect(left, 0, viewport->width(), height()));
        const QRect inside = cell.adjusted(3, 0, -4, 0);
        painter.drawText(inside, Qt::AlignRight | Qt::AlignVCenter,
            metrics.elidedText(sum, Qt::ElideRight, inside.width()));
    }
}

} // namespace Sobrela
