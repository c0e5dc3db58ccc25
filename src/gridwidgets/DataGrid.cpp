/*
 * Assembles the grid widget from a group box, a table view and a summary row around one
 * GridRowModel that stands between the source model and the view. Header clicks and drops change
 * that model or open a filter popup, and the resulting changes come back as a single layoutChanged
 * signal. layout() and setLayout() capture and replay column order, widths, visibility, grouping
 * and sorting, with a flag that silences the signal during the replay. Copying reads the source
 * rows through the model's arrangement, so it follows the shown order even for collapsed groups.
 */
#include "DataGrid.h"

#include "core/common/TsvField.h"
#include "FilterPopup.h"
#include "GridHeader.h"
#include "gridmodel/GridRowModel.h"
#include "GridSummaryRow.h"
#include "GridTableView.h"
#include "GroupByBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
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
    m_summary = new GridSummaryRow(m_view, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupBox);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_summary);
    // Focus given to the grid goes to the table.
    setFocusProxy(m_view);

    GridHeader *header = m_view->header();
    connect(header, &GridHeader::sortClicked, m_rows, &GridRowModel::cycleSort);
    connect(header, &GridHeader::filterClicked, this, &DataGrid::showFilter);
    // The drop place counts sections with the moved one still in its old place, so a move to the
    // right lands one lower: from 1, a drop at 4 ends at 3, and a drop at 2 moves nothing. The old
    // place is read after ungroup(), in case that changed the header.
    connect(header, &GridHeader::ungroupDropped, this, [this, header](int column, int visual) {
        m_rows->ungroup(column);
        const int from = header->visualIndex(column);
        const int to = visual > from ? visual - 1 : visual;
        if (to != from)
            header->moveSection(from, to);
    });

    QAction *copy = addCommand(tr("Copiar"), QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, &DataGrid::copySelectedRows);
    // A shortcut carries no mouse position, so the column menu opens at the table's top left
    // corner.
    QAction *columns = addCommand(tr("Colunas…"), QKeySequence(tr("Ctrl+Shift+C")));
    connect(columns, &QAction::triggered, this, [this] {
        showContextMenu(m_view->viewport(), m_view->viewport()->rect().topLeft(), true);
    });
    // Kept in a member because the column menu offers the same action too.
    m_restoreAction = addCommand(tr("Restaurar padrão"), QKeySequence(tr("Ctrl+Shift+R")));
    connect(m_restoreAction, &QAction::triggered, this, &DataGrid::restoreDefaultLayout);

    // Scroll areas report this position in viewport coordinates, hence the viewport as the widget
    // to map from.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { showContextMenu(m_view->viewport(), at, false); });
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this,
        [this, header](const QPoint &at) { showContextMenu(header, at, true); });

    // Every change of the layout is told, except the grid's own setting of one.
    const auto changed = [this] {
        // setLayout() makes many small changes; without this test each could announce a
        // half-applied layout.
        if (!m_applyingLayout)
            Q_EMIT layoutChanged();
    };
    connect(header, &QHeaderView::sectionMoved, this, changed);
    connect(header, &QHeaderView::sectionResized, this, changed);
    connect(m_view, &GridTableView::columnsShownChanged, this, changed);
    connect(m_rows, &GridRowModel::arrangementChanged, this, changed);
    markDefaultLayout();
}

// Makes an action that both answers its shortcut and appears in the context menu; the grid owns
// it.
QAction *DataGrid::addCommand(const QString &text, const QKeySequence &shortcut)
{
    auto *action = new QAction(text, this);
    action->setShortcut(shortcut);
    addGridAction(action);
    addContextAction(action);
    return action;
}

void DataGrid::addGridAction(QAction *action)
{
    // The shortcut answers while the focus is anywhere in the grid.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Registers the action with the widget, which the shortcut needs; the context menu is filled
    // from a separate list, so a shortcut need not appear there.
    addAction(action);
}

void DataGrid::addContextAction(QAction *action)
{
    m_contextActions.append(action);
}

// The menu borrows the actions and does not own them, so deleting it leaves them usable for the
// next menu.
QMenu *DataGrid::createContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->addActions(m_contextActions);
    return menu;
}

// Lists the columns in the order shown, but each entry holds the logical column, so it still means
// the same column after sections move.
QMenu *DataGrid::createColumnMenu(QWidget *parent)
{
    auto *menu = new QMenu(tr("Colunas"), parent);
    const GridHeader *header = m_view->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        QAction *entry
            = menu->addAction(m_rows->headerData(column, Qt::Horizontal).toString().trimmed());
        entry->setCheckable(true);
        // Set before the connection below, so filling in the present state does not call
        // setColumnShown().
        entry->setChecked(m_view->isColumnShown(column));
        entry->setData(column);
        connect(entry, &QAction::toggled, this,
            [this, column](bool shown) { m_view->setColumnShown(column, shown); });
    }
    return menu;
}

void DataGrid::showContextMenu(QWidget *over, const QPoint &position, bool columnsOnly)
{
    QMenu *menu = columnsOnly ? createColumnMenu(this) : createContextMenu(this);
    if (columnsOnly) {
        menu->addSeparator();
        menu->addAction(m_restoreAction);
    }
    // popup() returns at once, so the menu must outlive this call; deleting it on close keeps old
    // menus from piling up as children of the grid.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("gridMenu"));
    menu->popup(over->mapToGlobal(position));
}

void DataGrid::showFilter(int column)
{
    GridHeader *header = m_view->header();
    // The section's place within the header viewport already allows for scrolling; it is mapped to
    // the screen below for placing the popup.
    const QRect section(
        header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
    auto *popup = new FilterPopup(m_rows, column, this);
    popup->popUpBelow(QRect(header->viewport()->mapToGlobal(section.topLeft()), section.size()));
}

// The order is indexed by visual place, while widths and visibility are indexed by logical column.
// setLayout() reads them the same way, so the two must change together.
DataGrid::Layout DataGrid::layout() const
{
    Layout l;
    const GridHeader *header = m_view->header();
    for (int visual = 0; visual < header->count(); ++visual)
        l.order.push_back(header->logicalIndex(visual));
    for (int column = 0; column < header->count(); ++column) {
        l.widths.push_back(m_view->columnWidth(column));
        l.shown.push_back(m_view->isColumnShown(column));
    }
    for (const GridRowModel::GroupLevel &g : m_rows->groupLevels())
        l.groups.emplace_back(g.column, g.order == Qt::DescendingOrder);
    l.sortColumn = m_rows->sortColumn();
    l.sortDescending = m_rows->sortOrder() == Qt::DescendingOrder;
    return l;
}

void DataGrid::setLayout(const Layout &l)
{
    GridHeader *header = m_view->header();
    const int count = header->count();
    const auto valid = [count](int column) { return column >= 0 && column < count; };
    m_applyingLayout = true;
    // A layout saved for other columns is taken as far as it fits.
    for (int visual = 0; visual < static_cast<int>(l.order.size()) && visual < count; ++visual) {
        // Places are filled from the left. When the order names each column once, the wanted
        // section lies at or right of its place, so the move leaves finished places alone: from 0,
        // 1, 2 to 2, 0, 1 takes one move.
        const int column = l.order[static_cast<size_t>(visual)];
        if (valid(column) && header->visualIndex(column) != visual)
            header->moveSection(header->visualIndex(column), visual);
    }
    for (int column = 0; column < count; ++column) {
        // Missing or non-positive widths leave the column's present width.
        if (static_cast<size_t>(column) < l.widths.size()
            && l.widths[static_cast<size_t>(column)] > 0)
            m_view->setColumnWidth(column, l.widths[static_cast<size_t>(column)]);
        if (static_cast<size_t>(column) < l.shown.size())
            m_view->setColumnShown(column, l.shown[static_cast<size_t>(column)]);
    }
    // Loops over a copy, because ungroup() changes the model's own list of levels.
    for (const GridRowModel::GroupLevel &g : std::vector(m_rows->groupLevels()))
        m_rows->ungroup(g.column);
    int level = 0;
    for (const auto &[column, descending] : l.groups) {
        // Unknown and repeated columns are skipped without using up a level: with 5 columns,
        // groups 7 and 1 make column 1 the outermost.
        if (!valid(column) || m_rows->isGrouped(column))
            continue;
        m_rows->groupBy(column, level++);
        // A single toggle gives descending order only because a newly grouped column is taken to
        // start ascending.
        if (descending)
            m_rows->toggleGroupOrder(column);
    }
    // A saved sort column of -1 fails the test and clears the sort, as does a column this grid
    // does not have.
    if (valid(l.sortColumn))
        m_rows->sort(l.sortColumn, l.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        m_rows->clearSort();
    m_applyingLayout = false;
    // The flag is already down here, and the signal below tells of the whole layout once.
    m_view->reset();
    Q_EMIT layoutChanged();
}

void DataGrid::restoreDefaultLayout()
{
    setLayout(m_defaultLayout);
}

// Builds tab-separated text with a caption line and the visible columns in shown order. Without a
// current row the result is empty rather than captions alone.
QString DataGrid::selectedRowsText() const
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return QString();
    std::vector<int> columns;
    const GridHeader *header = m_view->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns.push_back(column);
    }
    QStringList lines;
    QStringList captions;
    for (int column : columns)
        captions << TsvField::escaped(m_rows->headerData(column, Qt::Horizontal).toString());
    lines << captions.join(QLatin1Char('\t'));
    // A group stands for all its rows, in the order shown.
    const RowArrangement &a = m_rows->arrangement();
    // A data row is the range of one position; a group row widens it below to the whole group.
    int first = a.position(m_rows->sourceRowOf(current));
    int end = first + 1;
    if (m_rows->isGroupRow(current)) {
        const int level = current.data(GridRowModel::GroupLevelRole).toInt();
        int group = 0;
        // Groups follow one another without gaps, so the first one ending after the position holds
        // it: with ends 4 and 9, position 5 is in group 1.
        while (group < a.groupCount(level) && a.groupEnd(level, group) <= first)
            ++group;
        first = a.groupBegin(level, group);
        end = a.groupEnd(level, group);
    }
    // Cells come from the source model, as rows inside a collapsed group have no line in the view
    // to read from.
    QAbstractItemModel *source = m_rows->sourceModel();
    for (int position = first; position < end; ++position) {
        const int row = a.sourceRow(position);
        QStringList cells;
        for (int column : columns)
            cells << TsvField::escaped(source->index(row, column).data().toString());
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void DataGrid::copySelectedRows() const
{
    const QString text = selectedRowsText();
    // With nothing current the clipboard keeps what it had.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

} // namespace Sobrela
