#pragma once

#include <QWidget>

namespace Sobrela {

class GridTableView;

// The line under a grid's rows that shows the sums of every row shown, after
// the filters, each under its column and following the columns as they are
// moved, resized and scrolled. Hidden while the rows have no sums.
class GridSummaryRow : public QWidget
{
    Q_OBJECT
public:
    explicit GridSummaryRow(GridTableView *view, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The text shown under a column (empty when none).
    QString text(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void modelChanged();

    GridTableView *m_view;
};

} // namespace Sobrela
