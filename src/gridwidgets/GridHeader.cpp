/*
 * Paints the column headers and sorts mouse input into resizing, clicking and dragging. A left
 * press on an edge goes to QHeaderView for resizing; elsewhere it is remembered in m_pressed, and
 * either a release on the same section makes it a click or enough movement makes it a drag. Drags
 * carry the logical column and its origin as mime data, written by columnDrag() and read by
 * readColumnDrag(). Sorting, filtering and ungrouping are only signalled, while a header dropped
 * on the headers is moved here. Hover, press and drop marker are plain state that the paint
 * methods read, so each change is followed by a viewport update.
 */
#include "GridHeader.h"

#include "gridmodel/GridRowModel.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

namespace Sobrela {

namespace {

// The payload is the logical column and the origin, such as "4,header" or "4,box". A format of its
// own lets the drop handlers refuse unrelated data.
const QString mimeType = QStringLiteral("application/x-sobrela-grid-column");

// A small triangle pointing down (or up), centred in the rectangle.
void drawTriangle(QPainter *painter, const QRectF &r, bool up, const QColor &colour)
{
    // The triangle is twice as wide as high and fits both ways: a 13 by 13 rectangle gives 9.1 by
    // 4.55.
    const qreal w = std::min(r.width(), r.height() * 2) * 0.7;
    const qreal h = w / 2;
    const QPointF c = r.center();
    QPolygonF triangle;
    if (up)
        triangle << QPointF(c.x() - w / 2, c.y() + h / 2) << QPointF(c.x() + w / 2, c.y() + h / 2)
                 << QPointF(c.x(), c.y() - h / 2);
    else
        triangle << QPointF(c.x() - w / 2, c.y() - h / 2) << QPointF(c.x() + w / 2, c.y() - h / 2)
                 << QPointF(c.x(), c.y() + h / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(triangle);
    painter->restore();
}

} // namespace

GridHeader::GridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    // Clicks are recognised by the mouse handlers below, which must tell the filter button, a drag
    // and a sort apart.
    setSectionsClickable(false);
    setSectionsMovable(false); // moving is ours, by drag and drop
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(8);
    // Moves must arrive without a button held, or the filter button could not appear under the
    // pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    // Past the last column the band stays a header, not a white gap.
    viewport()->setBackgroundRole(QPalette::Button);
}

QMimeData *GridHeader::columnDrag(int column, bool fromGroupBox)
{
    auto *data = new QMimeData;
    data->setData(mimeType, QByteArray::number(column) + (fromGroupBox ? ",box" : ",header"));
    return data;
}

// The outputs count only when this returns true: a column that is not a number leaves *column at
// 0. The range is not checked, so a caller must compare the column with its own count.
bool GridHeader::readColumnDrag(const QMimeData *data, int *column, bool *fromGroupBox)
{
    if (!data || !data->hasFormat(mimeType))
        return false;
    const QList<QByteArray> parts = data->data(mimeType).split(',');
    if (parts.size() != 2)
        return false;
    bool ok = false;
    *column = parts[0].toInt(&ok);
    *fromGroupBox = parts[1] == "box";
    return ok;
}

// Painting and clicking share this rectangle, so the button answers where it is drawn. A section
// at x 100, 80 wide and 20 high, gets a 13 pixel square at x 164, y 3. When the square would start
// within 4 pixels of the section's left edge the result is null, here at widths up to 20; nothing
// is drawn then and a click there sorts.
QRect GridHeader::filterButtonRect(int logicalIndex) const
{
    const int x = sectionViewportPosition(logicalIndex);
    const int w = sectionSize(logicalIndex);
    const int side = std::min(height() - 6, 13);
    const QRect button(x + w - side - 3, (height() - side) / 2, side, side);
    return button.left() > x + 4 ? button : QRect();
}

// An edge can be gripped from both sides: the end of a section, or the start of the next one. The
// start counts only when a visible section lies before it, since the first visible column has
// nothing on its left to resize.
bool GridHeader::onHandle(int x) const
{
    const int visual = visualIndexAt(x);
    if (visual < 0)
        return false;
    const int logical = logicalIndex(visual);
    const int pos = sectionViewportPosition(logical);
    const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    if (x > pos + sectionSize(logical) - grip)
        return true;
    if (x < pos + grip) {
        for (int v = visual - 1; v >= 0; --v) {
            if (!isSectionHidden(logicalIndex(v)))
                return true;
        }
    }
    return false;
}

// The middle of each visible section decides. With two columns of 100 pixels, x 40 gives 0, x 60
// gives 1 and x 160 gives 2, which is count() and means after the last.
int GridHeader::dropVisualIndexAt(int x) const
{
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical))
            continue;
        const int pos = sectionViewportPosition(logical);
        if (x < pos + sectionSize(logical) / 2)
            return v;
    }
    return count();
}

// Hidden sections have no place on screen, so the marker goes to the next visible one. With none
// left it goes to the end of the last column, where offset() turns the content length into a
// viewport position.
int GridHeader::dropMarkerX(int visualIndex) const
{
    for (int v = visualIndex; v < count(); ++v) {
        if (!isSectionHidden(logicalIndex(v)))
            return sectionViewportPosition(logicalIndex(v));
    }
    return length() - offset();
}

// Works from the right edge inwards: room for the filter button if it shows, then the sort arrow,
// and the label gets what is left. In a section 100 wide at x 0 and 20 high, with both showing,
// the button starts at 84, the arrow at 73, and the label has 68 pixels from x 3.
void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.position = QStyleOptionHeader::Middle;
    opt.orientation = Qt::Horizontal;
    opt.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // The arrow is drawn by hand further down, so the style must not add its own.
    opt.sortIndicator = QStyleOptionHeader::None;
    if (m_pressed == logicalIndex && !m_resizing)
        opt.state |= QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    const QVariant sort = model()
        ? model()->headerData(logicalIndex, Qt::Horizontal, GridRowModel::HeaderSortRole)
        : QVariant();
    const bool filtered = model()
        && model()
               ->headerData(logicalIndex, Qt::Horizontal, GridRowModel::HeaderFilterRole)
               .toBool();
    const QRect button = filterButtonRect(logicalIndex);
    int textRight = rect.right() - 2;
    if (!button.isNull() && (filtered || m_hovered == logicalIndex))
        textRight = button.left() - 2;
    // The model gives an invalid value for a column that is not sorted, and then no room is taken
    // for an arrow.
    if (sort.isValid()) {
        const QRect arrow(textRight - 9, rect.top(), 9, rect.height());
        drawTriangle(painter, arrow, sort.toInt() == Qt::AscendingOrder,
            palette().color(QPalette::ButtonText));
        textRight = arrow.left() - 2;
    }
    opt.rect = QRect(
        rect.left() + 3, rect.top(), std::max(0, textRight - rect.left() - 3), rect.height());
    // Elided only now, as the width depends on the button and the arrow.
    opt.text = fontMetrics().elidedText(opt.text, Qt::ElideRight, opt.rect.width());
    style()->drawControl(QStyle::CE_HeaderLabel, &opt, painter, this);

    if (!button.isNull() && (filtered || m_hovered == logicalIndex)) {
        painter->save();
        painter->setPen(palette().color(QPalette::Mid));
        painter->setBrush(palette().color(QPalette::Button));
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        painter->restore();
        drawTriangle(painter, button, false,
            filtered ? QColor(0, 0, 200) : palette().color(QPalette::ButtonText));
    }
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    // The sections are painted first so that the marker lies on top of them.
    QHeaderView::paintEvent(event);
    if (m_dropMarker >= 0) {
        QPainter painter(viewport());
        painter.fillRect(QRect(m_dropMarker - 1, 0, 3, height()), QColor(0, 0, 200));
    }
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    const int x = event->position().toPoint().x();
    // Set anew at each press and kept until the release, so a resize goes on although the pointer
    // leaves the edge.
    m_resizing = event->button() == Qt::LeftButton && onHandle(x);
    if (m_resizing) {
        QHeaderView::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = logicalIndexAt(x);
    // Serves twice: to measure the distance that starts a drag, and as the drag picture's hot
    // spot.
    m_pressPos = event->position().toPoint();
    viewport()->update();
}

void GridHeader::mouseMoveEvent(QMouseEvent *event)
{
    if (m_resizing || !(event->buttons() & Qt::LeftButton)) {
        QHeaderView::mouseMoveEvent(event); // resizing, and the cursor over the edges
        const int hovered = logicalIndexAt(event->position().toPoint().x());
        if (hovered != m_hovered) {
            m_hovered = hovered;
            viewport()->update();
        }
        return;
    }
    if (m_pressed >= 0
        && (event->position().toPoint() - m_pressPos).manhattanLength()
            >= QApplication::startDragDistance()) {
        const int column = m_pressed;
        // Cleared before startDrag(), which does not return until the drag ends; a release
        // arriving afterwards must not count as a click.
        m_pressed = -1;
        viewport()->update();
        startDrag(column);
    }
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_resizing) {
        m_resizing = false;
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    const int pressed = m_pressed;
    m_pressed = -1;
    viewport()->update();
    if (pressed < 0 || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Letting go over another section cancels the click.
    if (logicalIndexAt(pos.x()) != pressed)
        return;
    if (filterButtonRect(pressed).contains(pos))
        Q_EMIT filterClicked(pressed);
    else
        Q_EMIT sortClicked(pressed);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on an edge fits the column to its contents; on a header
    // it is two clicks.
    if (onHandle(event->position().toPoint().x()))
        QHeaderView::mouseDoubleClickEvent(event);
    else
        mousePressEvent(event);
}

void GridHeader::leaveEvent(QEvent *event)
{
    m_hovered = -1;
    viewport()->update();
    QHeaderView::leaveEvent(event);
}

// The picture is the header section itself, held at the point where it was pressed: a press at x
// 130 on a section starting at 100 gives a hot spot at 30. The mime data passes to the QDrag.
void GridHeader::startDrag(int logicalIndex)
{
    const QRect rect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height());
    auto *drag = new QDrag(this);
    drag->setMimeData(columnDrag(logicalIndex, false));
    drag->setPixmap(viewport()->grab(rect));
    drag->setHotSpot(m_pressPos - rect.topLeft());
    drag->exec(Qt::MoveAction);
}

void GridHeader::dragEnterEvent(QDragEnterEvent *event)
{
    int column = -1;
    bool fromBox = false;
    if (readColumnDrag(event->mimeData(), &column, &fromBox))
        event->acceptProposedAction();
    else
        event->ignore();
}

void GridHeader::dragMoveEvent(QDragMoveEvent *event)
{
    int column = -1;
    bool fromBox = false;
    if (!readColumnDrag(event->mimeData(), &column, &fromBox)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_dropMarker = dropMarkerX(dropVisualIndexAt(event->position().toPoint().x()));
    viewport()->update();
}

void GridHeader::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dropMarker = -1;
    viewport()->update();
    QHeaderView::dragLeaveEvent(event);
}

void GridHeader::dropEvent(QDropEvent *event)
{
    // A drop is not preceded by a drag leave event, so the marker has to be removed here as well.
    m_dropMarker = -1;
    viewport()->update();
    int column = -1;
    bool fromBox = false;
    if (!readColumnDrag(event->mimeData(), &column, &fromBox) || column < 0 || column >= count()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const int target = dropVisualIndexAt(event->position().toPoint().x());
    if (fromBox) {
        Q_EMIT ungroupDropped(column, target);
        return;
    }
    const int from = visualIndex(column);
    // The target was counted with the dragged column still in its place. Moving visual index 1
    // before index 4 must therefore end at 3, while a drop before index 1 or 2 leaves it where it
    // is.
    const int to = target > from ? target - 1 : target;
    if (to != from)
        moveSection(from, to);
}

} // namespace Sobrela
