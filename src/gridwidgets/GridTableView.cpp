/*
 * Shows the lines of a GridRowModel as a read-only grid and turns keys, clicks and scroll bar
 * moves into changes of the current index. Vertical positions start from the scroll bar's value,
 * which counts lines and is the first line shown, multiplied by lineHeight(); horizontal ones are
 * pixels taken from the header. A change of lines, columns or widths goes through
 * updateGeometries(), which sets the ranges before anything scrolls. A focus move takes its own
 * path: currentChanged() notes the line left, and showFocusMove() scrolls and repaints just the
 * lines concerned.
 */
#include "GridTableView.h"

#include "GridHeader.h"
#include "GridIndicator.h"
#include "gridmodel/GridRowModel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <map>

namespace Sobrela {

namespace {

// Shortest time between two showings of a moving focus (about 30 a second).
constexpr qint64 FocusFrameMs = 33;

} // namespace

GridTableView::GridTableView(QWidget *parent)
    : QAbstractItemView(parent)
    , m_header(new GridHeader(this))
    , m_indicator(new GridIndicator(this))
{
    // Single shot, because currentChanged() starts it again for each pause it has to bridge.
    m_focusFrame.setSingleShot(true);
    connect(&m_focusFrame, &QTimer::timeout, this, &GridTableView::showFocusMove);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Per item makes the vertical bar count lines, which firstVisibleLine(), scrollTo() and
    // scrollContentsBy() rely on; the horizontal bar counts pixels.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setAutoScroll(true);
    viewport()->setBackgroundRole(QPalette::Base);
    connect(m_header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Hiding a section sizes it 0: the width it had is kept.
        if (size > 0) {
            // Slots added by the growth hold 0, which columnWidth() reads as no width known.
            if (static_cast<size_t>(column) >= m_widths.size())
                m_widths.resize(static_cast<size_t>(column) + 1, 0);
            m_widths[static_cast<size_t>(column)] = size;
        }
        // The sum of the widths sets the horizontal range, so a resize changes the scroll bar too.
        updateGeometries();
        viewport()->update();
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        updateGeometries();
        viewport()->update();
    });
}

QString GridTableView::noDataText()
{
    return QStringLiteral("<No data to display>");
}

void GridTableView::setModel(QAbstractItemModel *model)
{
    // The model left behind must no longer call linesChanged() on this view.
    if (m_rows)
        disconnect(m_rows, nullptr, this, nullptr);
    m_rows = qobject_cast<GridRowModel *>(model);
    // A null model is allowed and leaves an empty grid; a model of another type is not, and the
    // view would treat it as having no lines.
    Q_ASSERT(m_rows || !model);
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    m_columnHidden.clear();
    // Follows the header's setModel(), since syncHiddenSections() walks the sections the header
    // has by then.
    showDefaultColumns();
    if (m_rows) {
        connect(m_rows, &GridRowModel::linesChanged, this, &GridTableView::linesChanged);
        connect(m_rows, &GridRowModel::arrangementChanged, m_header->viewport(),
            qOverload<>(&QWidget::update));
    }
    reset();
}

void GridTableView::setIndicatorWidth(int width)
{
    m_indicatorWidth = width;
    updateGeometries();
}

void GridTableView::setColumnWidth(int column, int width)
{
    // Noted here as well as in the resize handler, so that columnWidth() also knows a width given
    // while the column is hidden. Zero and negative widths are not kept.
    if (width > 0 && column >= 0) {
        if (static_cast<size_t>(column) >= m_widths.size())
            m_widths.resize(static_cast<size_t>(column) + 1, 0);
        m_widths[static_cast<size_t>(column)] = width;
    }
    m_header->resizeSection(column, width);
}

// A hidden section measures 0, so its width comes from m_widths: a column resized to 80 and then
// hidden still answers 80. With no width kept, the header's default stands in.
int GridTableView::columnWidth(int column) const
{
    if (!m_header->isSectionHidden(column))
        return m_header->sectionSize(column);
    const bool kept = column >= 0 && static_cast<size_t>(column) < m_widths.size()
        && m_widths[static_cast<size_t>(column)] > 0;
    return kept ? m_widths[static_cast<size_t>(column)] : m_header->defaultSectionSize();
}

// A column with no entry in m_columnHidden counts as shown, so the list may be shorter than the
// columns.
bool GridTableView::isColumnShown(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < m_columnHidden.size()
        ? !m_columnHidden[static_cast<size_t>(column)]
        : true;
}

// Asking for the state a column already has does nothing and raises no signal. The signal comes
// last, when sections and scroll ranges already match the choice, so a receiver may read them. For
// a grouped column the choice is stored and takes effect once it is ungrouped.
void GridTableView::setColumnShown(int column, bool shown)
{
    if (column < 0 || isColumnShown(column) == shown)
        return;
    if (static_cast<size_t>(column) >= m_columnHidden.size())
        m_columnHidden.resize(static_cast<size_t>(column) + 1, false);
    m_columnHidden[static_cast<size_t>(column)] = !shown;
    syncHiddenSections();
    refresh();
    Q_EMIT columnsShownChanged();
}

// Drops the user's choices and asks the model for each column's default. Unlike setColumnShown()
// it does not raise columnsShownChanged().
void GridTableView::showDefaultColumns()
{
    m_columnHidden.clear();
    if (m_rows) {
        for (int column = 0; column < m_rows->columnCount(); ++column)
            m_columnHidden.push_back(
                m_rows->headerData(column, Qt::Horizontal, GridRowModel::HeaderHiddenByDefaultRole)
                    .toBool());
    }
    syncHiddenSections();
    refresh();
}

// The one unit for vertical layout: painting, hit testing and scrolling must all use it, or clicks
// would land on other lines than those drawn.
int GridTableView::lineHeight() const
{
    return fontMetrics().height() + 5;
}

int GridTableView::firstVisibleLine() const
{
    return verticalScrollBar()->value();
}

int GridTableView::rowModelLineCount() const
{
    return m_rows ? m_rows->lineCount() : 0;
}

int GridTableView::currentLine() const
{
    return m_rows ? m_rows->lineOf(currentIndex()) : -1;
}

int GridTableView::lineAt(int y) const
{
    if (y < 0)
        return -1;
    const int line = firstVisibleLine() + y / lineHeight();
    return line < rowModelLineCount() ? line : -1;
}

// NoUpdate moves the current index and leaves the selection empty. A line for which the model has
// no valid index leaves the focus where it was.
void GridTableView::focusLine(int line)
{
    const QModelIndex target = m_rows ? m_rows->indexAtLine(line) : QModelIndex();
    if (target.isValid())
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

// A line cut off at the bottom is not counted: height 105 with lines of 20 gives 5. At least 1, so
// that page steps and scrollTo() still work in a view lower than one line.
int GridTableView::fullyVisibleLines() const
{
    return std::max(1, viewport()->height() / lineHeight());
}

int GridTableView::groupIndent() const
{
    return lineHeight();
}

// Centres a 9 pixel square in a cell as wide as the line is high. With lines of 21 at level 2, the
// left edge is 2 * 21 + (21 - 9) / 2 = 48. Painting and mousePressEvent() share this rectangle, so
// the button reacts where it is drawn.
QRect GridTableView::expandButtonRect(int level, int top) const
{
    const int side = 9;
    const int h = lineHeight();
    return QRect(level * groupIndent() + (h - side) / 2, top + (h - side) / 2, side, side);
}

// --- model changes ---------------------------------------------------------

void GridTableView::reset()
{
    // The column choices survive a model reset, but the columns and the grouping may have changed,
    // so the header's sections are matched to them again.
    QAbstractItemView::reset();
    syncHiddenSections();
    refresh();
}

// The scroll range has to fit the new number of lines before scrollTo() sets a value, as the bar
// would cut that value to the old range.
void GridTableView::linesChanged()
{
    refresh();
    scrollTo(currentIndex());
}

void GridTableView::refresh()
{
    updateGeometries();
    viewport()->update();
    m_indicator->update();
}

void GridTableView::syncHiddenSections()
{
    // A grouped column shows in the group-by box instead of the headers.
    if (!m_rows)
        return;
    // Grouping and the user's choice are combined here and never overwrite each other, so an
    // ungrouped column returns unless the user hid it. Hiding a section resizes it to 0, which
    // runs the constructor's handler; the kept width is untouched.
    for (int column = 0; column < m_header->count(); ++column)
        m_header->setSectionHidden(column, m_rows->isGrouped(column) || !isColumnShown(column));
}

// --- geometry and scrolling ------------------------------------------------

void GridTableView::updateGeometries()
{
    // Setting the margins or the scroll ranges can resize the viewport, and Qt then calls this
    // method again; the flag ends that recursion.
    if (m_inGeometryUpdate)
        return;
    m_inGeometryUpdate = true;
    const int headerHeight = m_header->sizeHint().height();
    setViewportMargins(m_indicatorWidth, headerHeight, 0, 0);
    // Read after the margins are set, since they move and shrink the viewport. Header and
    // indicator are then placed in the margins around it.
    const QRect vg = viewport()->geometry();
    m_header->setGeometry(vg.left(), vg.top() - headerHeight, vg.width(), headerHeight);
    // The indicator begins at the header's top, not at the first line, so y in it is y in the
    // viewport plus the header height.
    m_indicator->setGeometry(vg.left() - m_indicatorWidth, vg.top() - headerHeight,
        m_indicatorWidth, vg.height() + headerHeight);
    m_indicator->setHeaderHeight(headerHeight);

    const int page = fullyVisibleLines();
    verticalScrollBar()->setRange(0, std::max(0, rowModelLineCount() - page));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setRange(0, std::max(0, m_header->length() - vg.width()));
    horizontalScrollBar()->setPageStep(vg.width());
    horizontalScrollBar()->setSingleStep(20);
    // A shorter range may have cut the bar's value, so the header is lined up again with the rows.
    m_header->setOffset(horizontalScrollBar()->value());
    m_inGeometryUpdate = false;
    QAbstractItemView::updateGeometries();
}

void GridTableView::scrollContentsBy(int dx, int dy)
{
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    // The painted pixels move along; only what the move uncovers is painted
    // anew, so following a walk line by line stays cheap. dy counts lines.
    viewport()->scroll(dx, dy * lineHeight());
    // The strip beside the headers stays still; only the part of the indicator beside the rows
    // moves.
    if (dy != 0) {
        const int headerHeight = m_indicator->headerHeight();
        m_indicator->scroll(0, dy * lineHeight(),
            QRect(0, headerHeight, m_indicator->width(), m_indicator->height() - headerHeight));
    }
}

int GridTableView::horizontalOffset() const
{
    return horizontalScrollBar()->value();
}

int GridTableView::verticalOffset() const
{
    return firstVisibleLine() * lineHeight();
}

void GridTableView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!m_rows)
        return;
    const int line = m_rows->lineOf(index);
    if (line < 0)
        return;
    const int first = firstVisibleLine();
    const int page = fullyVisibleLines();
    int target = first;
    switch (hint) {
    case EnsureVisible:
        if (line < first)
            target = line;
        else if (line >= first + page)
            target = line - page + 1;
        break;
    case PositionAtTop:
        target = line;
        break;
    case PositionAtBottom:
        target = line - page + 1;
        break;
    case PositionAtCenter:
        target = line - page / 2;
        break;
    }
    verticalScrollBar()->setValue(target);
}

QRect GridTableView::visualRect(const QModelIndex &index) const
{
    if (!m_rows)
        return QRect();
    const int line = m_rows->lineOf(index);
    if (line < 0)
        return QRect();
    // Negative for a line above the first one shown; the rectangle is not cut to the viewport.
    const int y = (line - firstVisibleLine()) * lineHeight();
    // A hidden section has no place of its own, so its index gets the whole line, as a group row
    // does.
    if (m_rows->isGroupRow(index) || m_header->isSectionHidden(index.column()))
        return QRect(0, y, viewport()->width(), lineHeight());
    return QRect(m_header->sectionViewportPosition(index.column()), y,
        m_header->sectionSize(index.column()), lineHeight());
}

QModelIndex GridTableView::indexAt(const QPoint &point) const
{
    const int line = lineAt(point.y());
    if (line < 0)
        return QModelIndex();
    const QModelIndex item = m_rows->indexAtLine(line);
    if (m_rows->isGroupRow(item))
        return item;
    // Beside the last column there is no section, yet the line's own index is returned, so a click
    // there still focuses the line.
    const int column = m_header->logicalIndexAt(point.x());
    return column < 0 ? item : m_rows->indexAtLine(line, column);
}

bool GridTableView::isIndexHidden(const QModelIndex &index) const
{
    return m_rows && m_rows->lineOf(index) < 0;
}

void GridTableView::setSelection(const QRect &, QItemSelectionModel::SelectionFlags)
{
    // Nothing is selected: the focused line is the grid's one selection.
}

QRegion GridTableView::visualRegionForSelection(const QItemSelection &) const
{
    return QRegion();
}

void GridTableView::keyboardSearch(const QString &)
{
    // No type-ahead: it would walk the rows, and the grid may hold millions.
}

// A move soon after the last showing only changes the current index and waits. The index left is
// held as a persistent one, so it still names the same row if lines shift before the showing.
void GridTableView::currentChanged(const QModelIndex &, const QModelIndex &previous)
{
    // The base class would scroll and paint at once; a walk moves the focus
    // thousands of times a second, so the move is shown at most once a frame,
    // always ending on the focus of the moment.
    // Of the lines the focus left since the last showing, only the first was
    // painted as focused.
    if (previous.isValid() && m_focusLeft.empty())
        m_focusLeft.emplace_back(previous);
    // Nothing is scrolled or painted while the view is hidden, but the line left stays noted for
    // the next showing.
    if (!isVisible())
        return;
    // A clock not yet started counts as a full frame, so the first move shows at once. A move 10
    // ms after a showing starts the timer with 33 - 10 = 23 ms; further moves find it running and
    // add nothing.
    const qint64 sinceLast = m_lastFocusFrame.isValid() ? m_lastFocusFrame.elapsed() : FocusFrameMs;
    if (sinceLast >= FocusFrameMs)
        showFocusMove();
    else if (!m_focusFrame.isActive())
        m_focusFrame.start(static_cast<int>(FocusFrameMs - sinceLast));
}

void GridTableView::showFocusMove()
{
    // When called straight from currentChanged(), a timer still waiting would show the same move a
    // second time.
    m_focusFrame.stop();
    m_lastFocusFrame.start();
    const QModelIndex current = currentIndex();
    // Scrolls first, because the positions below are counted from the first line in sight after
    // the scroll.
    if (current.isValid())
        scrollTo(current);
    // Only the lines that lost and gained the focus are painted again.
    const int first = firstVisibleLine();
    const int height = lineHeight();
    const int headerHeight = m_indicator->headerHeight();
    // Added to the lines left, so one loop repaints both the old and the new focused line.
    m_focusLeft.emplace_back(current);
    for (const QPersistentModelIndex &index : m_focusLeft) {
        // A row that is gone or has no line now gives -1, and there is nothing of it to repaint.
        const int line = m_rows ? m_rows->lineOf(index) : -1;
        if (line < 0)
            continue;
        const int y = (line - first) * height;
        viewport()->update(QRect(0, y, viewport()->width(), height));
        m_indicator->update(QRect(0, headerHeight + y, m_indicator->width(), height));
    }
    // Must end empty: currentChanged() notes a line only when the list is empty.
    m_focusLeft.clear();
}

// --- input -----------------------------------------------------------------

QModelIndex GridTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    // An empty grid is answered first, since the clamp at the end needs count - 1 to be at least
    // 0.
    const int count = rowModelLineCount();
    if (count == 0)
        return QModelIndex();
    const int line = currentLine();
    // One line less than a page, so a line of the old page stays in sight: 10 full lines make a
    // step of 9.
    const int page = std::max(1, fullyVisibleLines() - 1);
    int target = line;
    switch (cursorAction) {
    case MoveUp:
        target = line < 0 ? 0 : line - 1;
        break;
    case MoveDown:
        target = line + 1;
        break;
    case MovePageUp:
        target = line < 0 ? 0 : line - page;
        break;
    case MovePageDown:
        target = line + page;
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = count - 1;
        break;
    default:
        return currentIndex();
    }
    return m_rows->indexAtLine(std::clamp(target, 0, count - 1));
}

void GridTableView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const bool onGroup = m_rows && m_rows->isGroupRow(current);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // Holds exactly the keys of the cases above; at() throws for a key missing here, so the
        // two lists must change together.
        static const std::map<int, CursorAction> actions = {
            { Qt::Key_Up, MoveUp },
            { Qt::Key_Down, MoveDown },
            { Qt::Key_PageUp, MovePageUp },
            { Qt::Key_PageDown, MovePageDown },
            { Qt::Key_Home, MoveHome },
            { Qt::Key_End, MoveEnd },
        };
        const QModelIndex target = moveCursor(actions.at(event->key()), event->modifiers());
        // At the first or last line the target equals the current index. The key is still accepted
        // below, so it does not pass on to the parent.
        if (target.isValid() && target != current)
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
        event->accept();
        return;
    }
    case Qt::Key_Right:
    case Qt::Key_Plus:
        // Plus away from a group row does nothing but is accepted; likewise minus in the branch
        // below.
        if (onGroup)
            m_rows->setExpanded(current, true);
        else if (event->key() == Qt::Key_Right)
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Minus:
        if (onGroup)
            m_rows->setExpanded(current, false);
        else if (event->key() == Qt::Key_Left)
            horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        event->accept();
        return;
    default:
        // Esc, Tab and the rest belong to the window.
        event->ignore();
        return;
    }
}

void GridTableView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    const int line = lineAt(pos.y());
    // A line of 0 or more also means there is a model, as lineAt() finds no line without one.
    if (event->button() == Qt::LeftButton && line >= 0) {
        const QModelIndex item = m_rows->indexAtLine(line);
        if (m_rows->isGroupRow(item)) {
            const int level = item.data(GridRowModel::GroupLevelRole).toInt();
            const int top = (line - firstVisibleLine()) * lineHeight();
            // Three pixels more on each side make the 9 pixel button a 15 pixel target.
            if (expandButtonRect(level, top).adjusted(-3, -3, 3, 3).contains(pos)) {
                setFocus(Qt::MouseFocusReason);
                // The group takes the focus before it is toggled, and the return keeps the press
                // from the base class, which would handle it again.
                selectionModel()->setCurrentIndex(item, QItemSelectionModel::NoUpdate);
                m_rows->setExpanded(item, !m_rows->isExpanded(item));
                return;
            }
        }
    }
    QAbstractItemView::mousePressEvent(event);
}

void GridTableView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractItemView::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of the double click focuses as a click would.
    mousePressEvent(event);
    Q_EMIT gridDoubleClicked();
}

// --- painting --------------------------------------------------------------

void GridTableView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int count = rowModelLineCount();
    const int h = lineHeight();
    if (count == 0) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(0, 0, viewport()->width(), h + 8), Qt::AlignCenter, noDataText());
        return;
    }
    const int current = currentLine();
    const bool focused = hasFocus();
    const QRegion exposed = event->region();
    int y = 0;
    // Goes on while a line's top is inside the viewport, so a last line cut off at the bottom is
    // painted too.
    for (int line = firstVisibleLine(); line < count && y < viewport()->height(); ++line, y += h) {
        const QRect rect(0, y, viewport()->width(), h);
        // Only the lines asked for: a walk repaints two lines per step.
        if (!exposed.intersects(rect))
            continue;
        const QModelIndex item = m_rows->indexAtLine(line);
        const bool isCurrent = line == current;
        // A group row shows the focus only while the view has the keyboard; a data row gets the
        // plain current flag and picks its colour by focus itself.
        if (m_rows->isGroupRow(item))
            paintGroupRow(painter, item, rect, isCurrent && focused);
        else
            paintDataRow(painter, line, rect, isCurrent);
    }
}

// The sums are drawn before the caption, because their columns decide how much room the caption
// has.
void GridTableView::paintGroupRow(
    QPainter &painter, const QModelIndex &group, const QRect &rect, bool focused) const
{
    const int level = group.data(GridRowModel::GroupLevelRole).toInt();
    const QColor face = palette().color(QPalette::Button);
    const QColor line = face.darker(125);
    painter.fillRect(rect, face);
    // The levels around it keep their indent in the group's colour.
    const int indent = level * groupIndent();
    painter.setPen(line);
    painter.drawLine(indent, rect.bottom(), rect.right(), rect.bottom());

    const QRect button = expandButtonRect(level, rect.top());
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(palette().color(QPalette::Base));
    // An outlined rectangle comes out one pixel wider and higher than its size, hence the -1.
    painter.drawRect(button.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Text));
    const int cy = button.center().y();
    painter.drawLine(button.left() + 2, cy, button.right() - 2, cy);
    // The horizontal stroke alone is a minus for an expanded group; this one makes it a plus.
    if (!m_rows->isExpanded(group))
        painter.drawLine(
            button.center().x(), button.top() + 2, button.center().x(), button.bottom() - 2);

    // The group's sums under their columns; the caption stops short of them.
    QRect text(button.right() + 6, rect.top(), rect.width() - button.right() - 8, rect.height());
    painter.setPen(palette().color(QPalette::Text));
    const int viewWidth = viewport()->width();
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        // Tests the logical column, so column 0 is left out wherever the user has moved it.
        if (column == 0 || m_header->isSectionHidden(column))
            continue;
        const QString sum = group.siblingAtColumn(column).data(Qt::DisplayRole).toString();
        const int x = m_header->sectionViewportPosition(column);
        const int w = m_header->sectionSize(column);
        if (sum.isEmpty() || x + w <= 0 || x >= viewWidth)
            continue;
        const QRect inside = QRect(x, rect.top(), w, rect.height()).adjusted(3, 0, -4, -1);
        painter.drawText(inside, Qt::AlignRight | Qt::AlignVCenter,
            fontMetrics().elidedText(sum, Qt::ElideRight, inside.width()));
        // Columns come from left to right, so the first one with a sum sets the limit: a sum at x
        // 200 ends the caption at 196, and one at 300 no longer lies inside it.
        if (x > text.left() && x < text.right())
            text.setRight(x - 4);
    }
    const QString label = group.data(Qt::DisplayRole).toString();
    if (focused) {
        // The bar covers the caption, not the line: a label 60 wide gets 64 pixels, or less when
        // the room is narrower.
        const QRect back(text.left() - 2, rect.top() + 1,
            std::min(text.width(), fontMetrics().horizontalAdvance(label) + 4), rect.height() - 3);
        painter.fillRect(back, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
    } else {
        painter.setPen(palette().color(QPalette::Text));
    }
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
        fontMetrics().elidedText(label, Qt::ElideRight, text.width()));
}

void GridTableView::paintDataRow(
    QPainter &painter, int line, const QRect &rect, bool isCurrent) const
{
    const bool active = isCurrent && hasFocus();
    const QColor gridLine = palette().color(QPalette::Button).darker(110);
    // Without keyboard focus the current line keeps a bar in the button colour, so the user still
    // sees where it is.
    if (isCurrent)
        painter.fillRect(rect,
            active ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
    const QColor textColour
        = active ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text);
    const int viewWidth = viewport()->width();
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(column))
            continue;
        const int x = m_header->sectionViewportPosition(column);
        const int w = m_header->sectionSize(column);
        // Columns scrolled out of sight are skipped before the model is asked for their data.
        if (x + w <= 0 || x >= viewWidth)
            continue;
        const QRect cell(x, rect.top(), w, rect.height());
        painter.setPen(gridLine);
        // Drawn before the test for empty text, so empty cells have their grid lines too.
        painter.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        painter.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());

        const QModelIndex index = m_rows->indexAtLine(line, column);
        const QString text = m_rows->data(index, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const auto alignment
            = qvariant_cast<Qt::Alignment>(m_rows->data(index, Qt::TextAlignmentRole));
        // Keeps the text clear of the lines at the right and bottom edges.
        const QRect inside = cell.adjusted(3, 0, -4, -1);
        painter.setPen(textColour);
        // A model that gives no alignment yields 0 here, and the text goes to the left, centred in
        // height.
        painter.drawText(inside, int(alignment ? alignment : Qt::AlignLeft | Qt::AlignVCenter),
            fontMetrics().elidedText(text, Qt::ElideRight, inside.width()));
    }
}

} // namespace Sobrela
