#pragma once

#include <QFrame>

class QListView;

namespace Sobrela {

class FilterValuesModel;
class GridRowModel;

// The drop-down of a column's filter button: the checklist of the column's
// values with "(Select All)" on top, and OK and Cancel. OK filters the grid
// to the ticked values (every value ticked clears the column's filter);
// Cancel, Esc or a click outside leaves the filter as it was.
class FilterPopup : public QFrame
{
    Q_OBJECT
public:
    FilterPopup(GridRowModel *rows, int column, QWidget *parent = nullptr);

    FilterValuesModel *values() const { return m_values; }
    QListView *list() const { return m_list; }
    // Shows the drop-down below the given rectangle (global coordinates).
    void popUpBelow(const QRect &anchor);
    void apply();

private:
    GridRowModel *m_rows;
    int m_column;
    FilterValuesModel *m_values;
    QListView *m_list;
};

} // namespace Sobrela
