#pragma once

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QTimer>

#include <vector>

namespace Sobrela {

class GridHeader;
class GridIndicator;
class GridRowModel;

// The grid's table view (cxGrid1DBTableView1): the lines of a GridRowModel,
// group rows and data rows, under column headers, with the indicator column
// at the left. Read-only; the focused item is the view's current index, and
// a whole line shows it. Painting and scrolling touch only the lines in
// sight, however many rows the model holds.
//
// Keys: Up, Down, Page Up, Page Down, Home and End move the focus; on a group
// row Right or + expands it and Left or - collapses it; elsewhere Left and
// Right scroll sideways. A click on a group's button expands or collapses it.
// A double click anywhere over the rows raises gridDoubleClicked().
class GridTableView : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit GridTableView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    GridRowModel *rowModel() const { return m_rows; }
    GridHeader *header() const { return m_header; }

    static QString noDataText();
    void setIndicatorWidth(int width);
    void setColumnWidth(int column, int width);
    // A hidden column's is the width it shows with again.
    int columnWidth(int column) const;
    // Columns the user chose to see: a grouped column shows in the group-by
    // box whatever its choice. Columns the source marks hidden by default
    // (GridRowModel::HeaderHiddenByDefaultRole) start hidden.
    bool isColumnShown(int column) const;
    void setColumnShown(int column, bool shown);
    void showDefaultColumns();

    int lineHeight() const;
    int firstVisibleLine() const;
    int rowModelLineCount() const;
    int currentLine() const; // -1 without a focused line
    int lineAt(int y) const; // y in the viewport; -1 below the last line
    void focusLine(int line);

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void keyboardSearch(const QString &search) override;
    void reset() override;

Q_SIGNALS:
    void gridDoubleClicked();
    void columnsShownChanged();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void linesChanged();
    void syncHiddenSections();
    int fullyVisibleLines() const;
    int groupIndent() const;
    QRect expandButtonRect(int level, int top) const;
    void paintGroupRow(
        QPainter &painter, const QModelIndex &group, const QRect &rect, bool focused) const;
    void paintDataRow(QPainter &painter, int line, const QRect &rect, bool focused) const;
    void refresh();
    void showFocusMove();

    GridRowModel *m_rows = nullptr;
    GridHeader *m_header;
    GridIndicator *m_indicator;
    int m_indicatorWidth = 12;
    bool m_inGeometryUpdate = false;
    // Focus moves are shown at most once a frame: a walk through the rows
    // moves the focus thousands of times a second.
    QElapsedTimer m_lastFocusFrame;
    QTimer m_focusFrame;
    std::vector<QPersistentModelIndex> m_focusLeft;
    std::vector<bool> m_columnHidden; // the user's choice, by logical column
    std::vector<int> m_widths; // by logical column, kept while a column is hidden
};

} // namespace Sobrela
