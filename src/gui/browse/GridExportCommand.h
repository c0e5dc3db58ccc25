#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QAction;

namespace Sobrela {

class DataGrid;
class ExportTable;
class ItemListModel;

// "Exportar…" (Ctrl+E) on the item grid's menu: what the grid shows (its
// shown columns in their order, the filters, the sort, the groups with their
// subtotals and the total) written to a CSV or XLSX file the user names.
class GridExportCommand : public QObject
{
    Q_OBJECT
public:
    GridExportCommand(DataGrid *grid, const ItemListModel *items);

    QAction *action() const { return m_action; }
    // The grid's shown columns, in the order shown.
    std::vector<int> shownColumns() const;
    // Writes by the name's suffix: ".xlsx" a workbook, else CSV with the
    // locale's separator. Throws Error.
    void exportTo(const QString &fileName) const;

    // What the command does with any table, for the other windows that
    // export as the grid does: the file dialog (the chosen type's suffix
    // added to a name without one; empty when cancelled), and the writing.
    static QString askFileName(QWidget *window);
    static void write(const ExportTable &table, const QString &fileName);

private:
    // The CSV choice of the file dialog, naming the separator it writes.
    static QString csvFilter();
    void run();

    DataGrid *m_grid;
    const ItemListModel *m_items;
    QAction *m_action;
};

} // namespace Sobrela
