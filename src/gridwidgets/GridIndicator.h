#pragma once

#include <QWidget>

namespace Sobrela {

class GridTableView;

// The narrow column at the left of the grid's rows, with a blank header cell
// above it, that marks the focused row with a triangle. A click focuses the
// row beside it; a double click counts as one on the grid.
class GridIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit GridIndicator(GridTableView *view);

    void setHeaderHeight(int height);
    int headerHeight() const { return m_headerHeight; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int lineAt(int y) const;

    GridTableView *m_view;
    int m_headerHeight = 0;
};

} // namespace Sobrela
