/*
 * Ties the query's current row to the selection model's current index through their signals.
 * Cursor moves arrive in cursorMoved, focus moves in focusMoved, and each sets the other side. The
 * m_following flag and the checks for an unchanged position keep the two from answering each other
 * endlessly.
 */
#include "GridCursorLink.h"

#include "core/data/SqlQuery.h"
#include "gridmodel/GridRowModel.h"

#include <QItemSelectionModel>

namespace Sobrela {

GridCursorLink::GridCursorLink(
    SqlQuery *cursor, GridRowModel *rows, QItemSelectionModel *focus, QObject *parent)
    : QObject(parent)
    , m_cursor(cursor)
    , m_rows(rows)
    , m_focus(focus)
{
    connect(cursor, &SqlQuery::currentRowChanged, this, &GridCursorLink::cursorMoved);
    connect(focus, &QItemSelectionModel::currentChanged, this, &GridCursorLink::focusMoved);
    // After any reset, the selection model has let go of its current index.
    connect(rows, &QAbstractItemModel::modelReset, this, &GridCursorLink::focusCursorRow);
    connect(rows, &GridRowModel::linesChanged, this, &GridCursorLink::linesChanged);
    connect(rows, &GridRowModel::arrangementChanged, this, &GridCursorLink::arrangementChanged);
    focusCursorRow();
}

void GridCursorLink::focusCursorRow()
{
    cursorMoved(m_cursor->currentRow());
}

void GridCursorLink::cursorMoved(int row)
{
    const QModelIndex target = m_rows->shownIndexOfSourceRow(row);
    if (target == m_focus->currentIndex())
        return;
    // setCurrentIndex raises currentChanged before it returns; without the flag, focusMoved would
    // take this for a move by the user.
    m_following = true;
    // NoUpdate changes the current index and leaves the selection as it is.
    m_focus->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    m_following = false;
}

void GridCursorLink::focusMoved(const QModelIndex &current)
{
    if (m_following || !current.isValid())
        return;
    // A cursor on the fifth row of a group stays there when the group gets the focus, instead of
    // jumping to the first row.
    if (m_rows->groupHolds(current, m_cursor->currentRow()))
        return;
    const int row = m_rows->sourceRowOf(current);
    if (row >= 0 && row != m_cursor->currentRow())
        m_cursor->moveTo(row);
}

void GridCursorLink::linesChanged()
{
    // Expanding leaves the focus where it is; collapsing the focused row's
    // group moves the focus to the group.
    if (m_rows->lineOf(m_focus->currentIndex()) < 0)
        focusCursorRow();
}

void GridCursorLink::arrangementChanged()
{
    const int row = m_cursor->currentRow();
    // The cursor stays if it has no row, if its row is still among those shown, or if no line is
    // left to move to.
    if (row < 0 || m_rows->indexOfSourceRow(row).isValid() || m_rows->lineCount() == 0)
        return;
    const int first = m_rows->sourceRowOf(m_rows->indexAtLine(0));
    if (first >= 0)
        m_cursor->moveTo(first);
}

} // namespace Sobrela
