#include "GridExportCommand.h"

#include "core/export/GridExportTable.h"
#include "core/export/TextExport.h"
#include "core/export/XlsxExport.h"
#include "core/platform/OutputFile.h"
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

void GridExportCommand::write(const ExportTable &table, const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        XlsxExport::write(table, fileName);
    else
        OutputFile::write(fileName, [&table](QIODevice &out) { TextExport::writeCsv(table, out); });
}

QString GridExportCommand::csvFilter()
{
    return TextExport::csvSeparator() == ';' ? tr("Texto separado por ponto e vírgula (*.csv)")
                                             : tr("Texto separado por vírgulas (*.csv)");
}

QString GridExportCommand::askFileName(QWidget *window)
{
    QString selected;
    const QString fileName = QFileDialog::getSaveFileName(window, tr("Exportar"), QString(),
        tr("Planilha do Excel (*.xlsx)") + QLatin1String(";;") + csvFilter(), &selected);
    if (fileName.isEmpty())
        return QString();
    QString target = fileName;
    if (QFileInfo(target).suffix().isEmpty())
        target += selected.contains(QLatin1String("xlsx")) ? QLatin1String(".xlsx")
                                                           : QLatin1String(".csv");
    return target;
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
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        exportTo(target);
    });
}

} // namespace Sobrela
