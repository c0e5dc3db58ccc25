/*
 * Assembles the grid from a group-by box, a table view and a summary row, stacked in that order
 * around one shared GridRowModel. Clicks in the header go to that model for sorting or open a
 * filter popup, so the source model isn't touched.
 */
#include "DataGrid.h"

#include "FilterPopup.h"
#include "grid/model/GridRowModel.h"
#include "GridHeader.h"
#include "GridSummaryRow.h"
#include "GridTableView.h"
#include "GroupByBox.h"

#include <QVBoxLayout>

namespace Sobrela {

DataGrid::DataGrid(QAbstractItemModel *source, const GridRows *rows, QWidget *parent)
    : QWidget(parent)
    , m_rows(new GridRowModel(source, rows, this))
    , m_groupBox(new GroupByBox(this))
    , m_view(new GridTableView(this))
{
    m_groupBox->setRowModel(m_rows);
    m_view->setModel(m_rows);
    // Created after setModel, so the view already has its model when the summary row receives it.
    m_summary = new GridSummaryRow(m_view, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_summary);
    setFocusProxy(m_view);

    GridHeader *header = m_view->header();
    connect(header, &GridHeader::sortClicked, m_rows, &GridRowModel::cycleSort);
    connect(header, &GridHeader::filterClicked, this, &DataGrid::showFilter);
    connect(header, &GridHeader::ungroupDropped, this, [this, header](int column, int visual) {
        m_rows->ungroup(column);
        const int from = header->visualIndex(column);
        // The drop position counts the moved column as still in its old place. Moving from 1 to a
        // drop at 4 therefore ends at 3, while a move to the left needs no correction.
        const int to = visual > from ? visual - 1 : visual;
        if (to != from)
            header->moveSection(from, to);
    });
}

void DataGrid::showFilter(int column)
{
    GridHeader *header = m_view->header();
    const QRect section(
        header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
    auto *popup = new FilterPopup(m_rows, column, this);
    // The section's position is relative to the header's viewport, but the popup is placed in
    // screen coordinates.
    popup->popUpBelow(QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size()));
}

} // namespace Sobrela
