#pragma once

#include <QWidget>

#include <vector>

namespace Sobrela {

class GridRowModel;

// The band above the grid's headers that groups the rows: it shows "Drag a
// column header here to group by that column" while nothing is grouped, and
// otherwise one header per grouped column, outermost first. A header dropped
// here groups by its column at that place (nested inside the ones before
// it); a click on a grouped header reverses its order; dragging it out of the
// band ungroups it.
class GroupByBox : public QWidget
{
    Q_OBJECT
public:
    explicit GroupByBox(QWidget *parent = nullptr);

    static QString hintText();
    void setRowModel(GridRowModel *rows);
    // The header of a group level, in the box.
    QRect levelRect(int level) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int levelAt(const QPoint &pos) const;
    int dropLevelAt(int x) const;
    int itemHeight() const;

    GridRowModel *m_rows = nullptr;
    int m_pressed = -1;
    QPoint m_pressPos;
    int m_dropLevel = -1;
};

} // namespace Sobrela
