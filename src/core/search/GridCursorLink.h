#pragma once

#include <QObject>

class QItemSelectionModel;
class QModelIndex;

namespace Sobrela {

class GridRowModel;
class SqlQuery;

// Keeps the grid's focused item and the item result set's current row
// together, both ways. A move of the cursor (a search, a walk with next())
// focuses the row's item, or the group that hides it, or nothing while the
// filter hides it; the view following a move never moves the cursor back. A
// move of the focus moves the cursor: to the focused row, or for a group to
// its first row unless the cursor is inside that group already. After the
// user changes sorting, grouping or filtering, a cursor on a row the filter
// now hides moves to the first row shown.
class GridCursorLink : public QObject
{
    Q_OBJECT
public:
    GridCursorLink(SqlQuery *cursor, GridRowModel *rows, QItemSelectionModel *focus,
        QObject *parent = nullptr);

    // Focuses the cursor's row again (after the view was reset).
    void focusCursorRow();

private:
    void cursorMoved(int row);
    void focusMoved(const QModelIndex &current);
    void linesChanged();
    void arrangementChanged();

    SqlQuery *m_cursor;
    GridRowModel *m_rows;
    QItemSelectionModel *m_focus;
    bool m_following = false;
};

} // namespace Sobrela
