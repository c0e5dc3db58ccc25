#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QWidget;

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
    // Writes by the name's suffix, among the formats the window offers
    // (ExportFormats): ".xlsx" a workbook, any other CSV with the locale's
    // separator. Throws Error.
    void exportTo(const QString &fileName) const;

    // The command's two steps for any table: the file dialog offering the
    // window's formats (the chosen one's suffix added to a name without one;
    // empty when cancelled), and the writing by the name as above.
    static QString askFileName(QWidget *window);
    static void write(const ExportTable &table, const QString &fileName);

private:
    void run();

    DataGrid *m_grid;
    const ItemListModel *m_items;
    QAction *m_action;
};

} // namespace Sobrela
