/*
 * Exports what a grid shows to a file, from a menu action that asks for a name and then writes.
 * The name's suffix alone carries the chosen format from the dialog to the writer. Both steps are
 * static and use no grid, so another table can go through them too.
 */
#include "GridExportCommand.h"

#include "core/export/ExportFormats.h"
#include "core/export/GridExportTable.h"
#include "core/search/ItemListModel.h"
#include "gridwidgets/DataGrid.h"
#include "gridwidgets/GridHeader.h"
#include "gridwidgets/GridTableView.h"
#include "gui/common/ErrorBox.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScopeGuard>

namespace Sobrela {

namespace {

// What a name the window does not know gets: CSV, which every spreadsheet
// and text editor reads.
const ExportFormat &otherNames()
{
    // The result is dereferenced unchecked, so the format list must keep its "csv" entry.
    return *ExportFormats::find(QStringLiteral("csv"));
}

} // namespace

GridExportCommand::GridExportCommand(DataGrid *grid, const ItemListModel *items)
    : QObject(grid)
    , m_grid(grid)
    , m_items(items)
    , m_action(new QAction(tr("Exportar…"), this))
{
    m_action->setObjectName(QStringLiteral("actExportar"));
    m_action->setShortcut(QKeySequence(tr("Ctrl+E")));
    grid->addGridAction(m_action);
    grid->addContextAction(m_action);
    connect(m_action, &QAction::triggered, this, &GridExportCommand::run);
}

std::vector<int> GridExportCommand::shownColumns() const
{
    std::vector<int> columns;
    const GridHeader *header = m_grid->view()->header();
    // Walks positions as shown but collects logical indexes: with columns 0, 1, 2 shown as 2, 0, 1
    // and 0 hidden, the result is 2, 1.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (!header->isSectionHidden(column))
            columns.push_back(column);
    }
    return columns;
}

void GridExportCommand::exportTo(const QString &fileName) const
{
    write(GridExportTable(*m_grid->rows(), *m_items, shownColumns()), fileName);
}

QString GridExportCommand::askFileName(QWidget *window)
{
    const std::vector<const ExportFormat *> formats = ExportFormats::forWindow();
    QStringList filters;
    for (const ExportFormat *format : formats)
        filters << format->filter();
    QString selected;
    const QString fileName = QFileDialog::getSaveFileName(
        window, tr("Exportar"), QString(), filters.join(QLatin1String(";;")), &selected);
    if (fileName.isEmpty())
        return QString();
    // Any suffix counts, even an unknown one: "vendas.2024" stays as typed and is written as CSV.
    if (!QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    // CSV stands unless the dialog reports one of the offered filters; "vendas" with the XLSX
    // filter becomes "vendas.xlsx".
    const ExportFormat *chosen = &otherNames();
    for (const ExportFormat *format : formats) {
        if (format->filter() == selected)
            chosen = format;
    }
    return fileName + QLatin1Char('.') + chosen->suffix;
}

void GridExportCommand::write(const ExportTable &table, const QString &fileName)
{
    const ExportFormat *format = ExportFormats::forFileName(fileName);
    (format ? *format : otherNames()).write(table, fileName);
}

void GridExportCommand::run()
{
    QWidget *window = m_grid->window();
    const QString target = askFileName(window);
    if (target.isEmpty())
        return;
    ErrorBox::guard(window, [this, &target] {
        // A large XLSX takes seconds: the wait cursor says the program works.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Runs also when the export throws, so the normal cursor is back before the exception
        // leaves this function.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        exportTo(target);
    });
}

} // namespace Sobrela
