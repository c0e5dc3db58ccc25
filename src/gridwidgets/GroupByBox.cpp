/*
 * Draws the grouping levels of a GridRowModel as a chain of header sections and lets the mouse
 * reorder, add, remove and flip them. The levels are read from the model for each paint and event;
 * the box itself holds just the pressed level, the place of the press and the drop mark. A press
 * either becomes a drag in mouseMoveEvent() or, released on the same level, a click that flips the
 * order. Drops from the box and from the headers both end in the model's groupBy().
 */
#include "GroupByBox.h"

#include "GridHeader.h"
#include "gridmodel/GridRowModel.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace Sobrela {

GroupByBox::GroupByBox(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    // Clicks here leave the keyboard focus where it is.
    setFocusPolicy(Qt::NoFocus);
    // A band darker than the window, whatever background its parent chose.
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button).darker(150));
    setPalette(p);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
}

QString GroupByBox::hintText()
{
    return QStringLiteral("Drag a column header here to group by that column");
}

// Since no level is copied, a model reset needs nothing but a repaint. The model is connected to
// at once, so it must not be null.
void GroupByBox::setRowModel(GridRowModel *rows)
{
    m_rows = rows;
    connect(rows, &QAbstractItemModel::modelReset, this, qOverload<>(&QWidget::update));
}

int GroupByBox::itemHeight() const
{
    return fontMetrics().height() + 8;
}

QSize GroupByBox::sizeHint() const
{
    return QSize(200, itemHeight() + 2 * 8);
}

// Widths depend on the captions, so the place of a level is found by adding up those before it.
// Captions 40 and 60 wide make boxes of 70 and 90: level 0 starts at 10, level 1 at 10 + 70 + 10 =
// 90. An unknown level gives an empty rectangle. Callers make sure there is a model.
QRect GroupByBox::levelRect(int level) const
{
    const std::vector<GridRowModel::GroupLevel> &levels = m_rows->groupLevels();
    int x = 10;
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        const QString caption
            = m_rows->headerData(levels[static_cast<size_t>(i)].column, Qt::Horizontal).toString();
        // Of the 30 extra pixels, paintEvent() leaves 6 before the caption and 18 after it for the
        // arrow.
        const int width = fontMetrics().horizontalAdvance(caption) + 30;
        if (i == level)
            return QRect(x, (height() - itemHeight()) / 2, width, itemHeight());
        x += width + 10;
    }
    return QRect();
}

int GroupByBox::levelAt(const QPoint &pos) const
{
    if (!m_rows)
        return -1;
    for (int level = 0; level < static_cast<int>(m_rows->groupLevels().size()); ++level) {
        if (levelRect(level).contains(pos))
            return level;
    }
    return -1;
}

// Gives the level to insert before, from 0 to the number of levels; the middle of a box is the
// divide. With boxes at 10 to 79 and 90 to 179, x 30 gives 0, x 100 gives 1 and x 200 gives 2, the
// end.
int GroupByBox::dropLevelAt(int x) const
{
    const int levels = static_cast<int>(m_rows->groupLevels().size());
    for (int level = 0; level < levels; ++level) {
        if (x < levelRect(level).center().x())
            return level;
    }
    return levels;
}

void GroupByBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int levels = m_rows ? static_cast<int>(m_rows->groupLevels().size()) : 0;
    if (levels == 0) {
        painter.setPen(palette().color(QPalette::Button));
        painter.drawText(
            rect().adjusted(10, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, hintText());
    }
    for (int level = 0; level < levels; ++level) {
        const GridRowModel::GroupLevel &g = m_rows->groupLevels()[static_cast<size_t>(level)];
        const QRect r = levelRect(level);
        if (level > 0) {
            // A connector from the level before, as the levels nest.
            const QRect before = levelRect(level - 1);
            painter.setPen(palette().color(QPalette::Shadow));
            painter.drawLine(before.right() + 1, r.center().y(), r.left() - 1, r.center().y());
        }
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.orientation = Qt::Horizontal;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.text = m_rows->headerData(g.column, Qt::Horizontal).toString();
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        opt.palette = QApplication::palette(this);
        if (level == m_pressed)
            opt.state |= QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &painter, this);
        // The section filled the whole box; the label gets less, so a long caption stays off the
        // arrow.
        opt.rect = r.adjusted(6, 0, -18, 0);
        style()->drawControl(QStyle::CE_HeaderLabel, &opt, &painter, this);
        // The group order, as the headers show a sort.
        const QRectF arrow(r.right() - 15, r.top(), 9, r.height());
        const qreal w = 7;
        const QPointF c = arrow.center();
        QPolygonF triangle;
        // y grows downwards, so the tip at c.y() - w / 4 points up for ascending.
        if (g.order == Qt::AscendingOrder)
            triangle << QPointF(c.x() - w / 2, c.y() + w / 4)
                     << QPointF(c.x() + w / 2, c.y() + w / 4) << QPointF(c.x(), c.y() - w / 4);
        else
            triangle << QPointF(c.x() - w / 2, c.y() - w / 4)
                     << QPointF(c.x() + w / 2, c.y() - w / 4) << QPointF(c.x(), c.y() + w / 4);
        // Keeps the smoothing, pen and brush of the arrow from the next level's drawing.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(opt.palette.color(QPalette::ButtonText));
        painter.drawPolygon(triangle);
        painter.restore();
    }
    if (m_dropLevel >= 0) {
        // The mark stands in the 10 pixel gap before the level, 5 past the last box for a drop at
        // the end, or at 10 while the box has no levels.
        const int x = m_dropLevel < levels ? levelRect(m_dropLevel).left() - 5
                                           : (levels > 0 ? levelRect(levels - 1).right() + 5 : 10);
        painter.fillRect(QRect(x - 1, 4, 3, height() - 8), QColor(0, 0, 200));
    }
}

void GroupByBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Between the boxes this is -1, and neither a drag nor a click follows.
    m_pressed = levelAt(event->position().toPoint());
    m_pressPos = event->position().toPoint();
    update();
}

void GroupByBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPos).manhattanLength()
            < QApplication::startDragDistance())
        return;
    const int level = m_pressed;
    // Cleared before the drag, so the picture grabbed below is not sunken and a later release does
    // not count as a click.
    m_pressed = -1;
    update();
    // Read now, because the drop may rearrange the levels before exec() returns.
    const int column = m_rows->groupLevels()[static_cast<size_t>(level)].column;
    const QRect r = levelRect(level);
    auto *drag = new QDrag(this);
    drag->setMimeData(GridHeader::columnDrag(column, true));
    drag->setPixmap(grab(r));
    // Keeps the picture under the pointer at the point where it was pressed.
    drag->setHotSpot(m_pressPos - r.topLeft());
    // Dropped anywhere but on the box (or on the headers, which ungroup it
    // themselves), the column leaves its group.
    const Qt::DropAction done = drag->exec(Qt::MoveAction);
    if (done == Qt::IgnoreAction)
        m_rows->ungroup(column);
}

void GroupByBox::mouseReleaseEvent(QMouseEvent *event)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    update();
    // Released on another level or outside, the press is dropped without a change.
    if (pressed >= 0 && event->button() == Qt::LeftButton
        && levelAt(event->position().toPoint()) == pressed)
        m_rows->toggleGroupOrder(m_rows->groupLevels()[static_cast<size_t>(pressed)].column);
}

void GroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    int column = -1;
    bool fromBox = false;
    // The column and its origin are read just to learn whether this is a column drag; anything
    // else is refused.
    if (m_rows && GridHeader::readColumnDrag(event->mimeData(), &column, &fromBox))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GroupByBox::dragMoveEvent(QDragMoveEvent *event)
{
    int column = -1;
    bool fromBox = false;
    if (!m_rows || !GridHeader::readColumnDrag(event->mimeData(), &column, &fromBox)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Worked out anew on each move, so the mark follows the pointer.
    m_dropLevel = dropLevelAt(event->position().toPoint().x());
    update();
}

void GroupByBox::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropLevel = -1;
    update();
}

void GroupByBox::dropEvent(QDropEvent *event)
{
    // The mark goes even when the drop is refused below.
    m_dropLevel = -1;
    update();
    int column = -1;
    bool fromBox = false;
    if (!m_rows || !GridHeader::readColumnDrag(event->mimeData(), &column, &fromBox)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    int level = dropLevelAt(event->position().toPoint().x());
    // Moving a level to the right counts the places without itself.
    const auto &levels = m_rows->groupLevels();
    // With levels A, B, C, dropping A between B and C gives level 2; A itself stands before it, so
    // it becomes 1 and the result is B, A, C. A column not yet grouped matches nothing and keeps
    // the level found.
    for (int i = 0; i < static_cast<int>(levels.size()); ++i) {
        if (levels[static_cast<size_t>(i)].column == column && i < level)
            --level;
    }
    m_rows->groupBy(column, level);
}

} // namespace Sobrela
