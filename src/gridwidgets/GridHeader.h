#pragma once

#include <QHeaderView>

class QMimeData;

namespace Sobrela {

// The grid's column headers: a click sorts (ascending, descending, back to
// the result's order), the button at a header's right edge drops down its
// filter, dragging a header's edge resizes its column, and dragging a header
// moves the column (dropped on the headers) or groups by it (dropped on the
// group-by box). Headers dragged out of the group-by box may be dropped here
// to ungroup them at that place.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);

    // The drag of a column: which column, and whether from the group-by box.
    static QMimeData *columnDrag(int column, bool fromGroupBox);
    static bool readColumnDrag(const QMimeData *data, int *column, bool *fromGroupBox);

    // The filter button of a section, in the header's viewport.
    QRect filterButtonRect(int logicalIndex) const;
    // The visual index before which a drop at x would place a column.
    int dropVisualIndexAt(int x) const;

Q_SIGNALS:
    void sortClicked(int logicalIndex);
    void filterClicked(int logicalIndex);
    // A group-by box header dropped here: ungroup it before that visual index.
    void ungroupDropped(int logicalIndex, int visualIndex);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool onHandle(int x) const;
    void startDrag(int logicalIndex);
    int dropMarkerX(int visualIndex) const;

    int m_pressed = -1; // section pressed for a click or a drag
    QPoint m_pressPos;
    bool m_resizing = false;
    int m_hovered = -1;
    int m_dropMarker = -1; // x of the drop marker, -1 for none
};

} // namespace Sobrela
