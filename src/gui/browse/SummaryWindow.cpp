/*
 * Shows one sales summary in a sortable table and offers export, chart and batch printing from it.
 * The constructor computes the summary once and hands it to a model, with a sort model between
 * that and the table. Later commands take period, filter and lines from this stored copy, so they
 * keep to it even after the main window's selection changes. Chart and printing go back to a
 * session for the items themselves. Button and double-click handlers run under an error guard, so
 * what they throw ends in the error box.
 */
#include "SummaryWindow.h"

#include "core/chart/SalesChartData.h"
#include "core/money/DisplayFormat.h"
#include "core/report/PrinterMapping.h"
#include "core/report/RawPrintQueue.h"
#include "core/report/ReportPages.h"
#include "core/report/TRDprint.h"
#include "core/session/SalesSession.h"
#include "core/summary/SalesSummaryModel.h"
#include "core/summary/SalesSummarySortModel.h"
#include "core/summary/SalesSummaryTable.h"
#include "GridExportCommand.h"
#include "gui/chart/ChartWindow.h"
#include "gui/common/ErrorBox.h"
#include "print/ReportPrinter.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace Sobrela {

SummaryWindow::SummaryWindow(SalesSession &session, QDate firstDay, QDate lastDay,
    int filterPosition, const QString &filterText, OpenSalesperson open, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
    , m_filterText(filterText)
    , m_open(std::move(open))
    , m_model(new SalesSummaryModel(this))
    , m_sorted(new SalesSummarySortModel(this))
{
    // This can throw, so it comes before any control is built. The two models already made are
    // children of this widget and are released with it.
    m_model->setSummary(session.summarize(firstDay, lastDay, filterPosition));
    m_sorted->setSourceModel(m_model);

    setObjectName(QStringLiteral("frmResumo"));
    setWindowTitle(tr("Resumo"));
    // Closing destroys the window, so whoever keeps a pointer to it needs one that clears itself,
    // such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);

    lblTitulo = new QLabel(
        tr("Resumo por vendedor — %1 a %2 — %3")
            .arg(DisplayFormat::shortDate(firstDay), DisplayFormat::shortDate(lastDay), filterText),
        this);
    QFont bold = lblTitulo->font();
    bold.setBold(true);
    lblTitulo->setFont(bold);
    grdResumo = new QTableView(this);
    grdResumo->setModel(m_sorted);
    grdResumo->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResumo->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResumo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdResumo->verticalHeader()->hide();
    grdResumo->setWordWrap(false);
    // The list's order until a header is clicked.
    grdResumo->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's current indicator. With the indicator at -1
    // beforehand, the lines stay in the summary's own order.
    grdResumo->setSortingEnabled(true);
    grdResumo->verticalHeader()->setDefaultSectionSize(grdResumo->fontMetrics().height() + 8);
    grdResumo->resizeColumnsToContents();
    // Content widths are set first; the name column then takes up whatever width is left over.
    grdResumo->horizontalHeader()->setSectionResizeMode(SalesSummary::Name, QHeaderView::Stretch);

    btnExportar = new QPushButton(tr("Exportar…"), this);
    btnGrafico = new QPushButton(tr("Gráfico"), this);
    btnImprimirTodos = new QPushButton(tr("Imprimir todos"), this);
    btnFechar = new QPushButton(tr("Fechar"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnExportar);
    buttons->addWidget(btnGrafico);
    buttons->addWidget(btnImprimirTodos);
    buttons->addStretch();
    buttons->addWidget(btnFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTitulo);
    layout->addWidget(grdResumo, 1);
    layout->addLayout(buttons);

    const std::pair<QObject *, const char *> parts[] = { { lblTitulo, "lblTitulo" },
        { grdResumo, "grdResumo" }, { btnExportar, "btnExportar" }, { btnGrafico, "btnGrafico" },
        { btnImprimirTodos, "btnImprimirTodos" }, { btnFechar, "btnFechar" } };
    for (const auto &[part, name] : parts)
        part->setObjectName(QLatin1String(name));

    // The grid's shortcuts for the same commands.
    const auto shortcut = [this](QPushButton *button, const QKeySequence &keys) {
        // The action clicks the button instead of calling the handler, so shortcut and mouse share
        // one path, error guard included. The window context keeps Ctrl+G here apart from the main
        // window's Ctrl+G.
        auto *action = new QAction(button->text(), this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, button, &QPushButton::click);
    };
    shortcut(btnExportar, QKeySequence(Qt::CTRL | Qt::Key_E));
    shortcut(btnGrafico, QKeySequence(Qt::CTRL | Qt::Key_G));
    // Connected without a guard because askExport guards its own writing step.
    connect(btnExportar, &QPushButton::clicked, this, &SummaryWindow::askExport);
    connect(btnGrafico, &QPushButton::clicked, this,
        [this] { ErrorBox::guard(this, [this] { showChart(); }); });
    connect(btnImprimirTodos, &QPushButton::clicked, this,
        [this] { ErrorBox::guard(this, [this] { askPrintAll(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QWidget::close);
    connect(grdResumo, &QAbstractItemView::doubleClicked, this,
        [this](const QModelIndex &index) { ErrorBox::guard(this, [&] { openLine(index); }); });
    // Comes last because it measures the column widths, row height and layout set up above.
    fitToLines(layout);
}

// Sizes the window by adding up the table's parts, the title, the button row and the gaps. The
// result is cut to nine tenths of the free screen area, so 1040 free pixels allow a height of 936.
// The 480 by 240 minimum is applied after that cut and wins on a very small screen.
void SummaryWindow::fitToLines(QLayout *layout)
{
    // Every column and line in sight where the screen has room for them.
    int width = 2 * grdResumo->frameWidth() + grdResumo->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < SalesSummary::ColumnCount; ++c)
        width += grdResumo->columnWidth(c);
    const int lines = m_sorted->rowCount();
    const int height = 2 * grdResumo->frameWidth()
        + grdResumo->horizontalHeader()->sizeHint().height()
        + lines * grdResumo->verticalHeader()->defaultSectionSize();
    const QMargins margins = layout->contentsMargins();
    // A layout may report a negative spacing when the style gives no single value; that counts as
    // 0. The sum takes it twice, for the gaps between title, table and buttons.
    const int spacing = std::max(layout->spacing(), 0);
    QSize size(width + margins.left() + margins.right(),
        height + lblTitulo->sizeHint().height() + btnFechar->sizeHint().height() + 2 * spacing
            + margins.top() + margins.bottom());
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableSize() * 9 / 10);
    resize(size.expandedTo(QSize(480, 240)));
}

SummaryWindow::~SummaryWindow() = default;

const SalesSummary &SummaryWindow::summary() const
{
    return m_model->summary();
}

std::vector<int> SummaryWindow::lineOrder() const
{
    return m_sorted->lineOrder();
}

// Passes the summary together with the current line order, so the written lines follow the sorting
// on screen.
void SummaryWindow::exportTo(const QString &fileName) const
{
    GridExportCommand::write(SalesSummaryTable(summary(), lineOrder()), fileName);
}

void SummaryWindow::askExport()
{
    const QString target = GridExportCommand::askFileName(this);
    // An empty name means the file dialog was cancelled.
    if (target.isEmpty())
        return;
    ErrorBox::guard(this, [this, &target] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on a throw too, and before the guard outside this lambda shows its
        // error box.
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        exportTo(target);
    });
}

void SummaryWindow::showChart()
{
    const SalesSummary &s = summary();
    // The lambda limits the wait cursor to the loading: it is restored before a message or chart
    // window opens, and also when loading throws.
    SalesChartData chart = [&] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        return m_session.chartOfAll(s.firstDay(), s.lastDay(), s.filterPosition());
    }();
    if (chart.isEmpty()) {
        QMessageBox::information(this, tr("Gráfico"),
            tr("Nenhum vendedor tem itens no período: não há o que mostrar no gráfico."));
        return;
    }
    const QString subtitle
        = tr("Todos os vendedores — %1 a %2")
              .arg(DisplayFormat::shortDate(s.firstDay()), DisplayFormat::shortDate(s.lastDay()));
    // The old chart is closed only once the new data is in hand, so a failed or empty load leaves
    // it open. The pointer is a QPointer and reads as null if that window has already been
    // destroyed.
    if (m_chartWindow)
        m_chartWindow->close();
    m_chartWindow = new ChartWindow(std::move(chart), subtitle, this);
    m_chartWindow->show();
}

void SummaryWindow::openLine(const QModelIndex &index)
{
    // The index belongs to the sorted view, so the code is read through it by role and needs no
    // row mapping. A line without a code does nothing, and the callback is tested because calling
    // an empty std::function throws.
    const QVariant code = index.data(SalesSummaryModel::CodeRole);
    if (code.isValid() && m_open)
        m_open(code.toInt());
}

void SummaryWindow::askPrintAll()
{
    // Checked before the printer question, so nobody picks a printer for nothing.
    if (ReportBatch::withItems(summary()).empty()) {
        QMessageBox::information(this, tr("Imprimir todos"),
            tr("Nenhum vendedor tem itens no período: não há relatório a imprimir."));
        return;
    }
    const QStringList printers = RawPrintQueue::printers();
    if (printers.isEmpty()) {
        ErrorBox::show(this, tr("Nenhuma impressora instalada."));
        return;
    }
    // indexOf gives -1 when the default printer is not in the list; the first entry is then
    // preselected.
    const int current = std::max(0, int(printers.indexOf(RawPrintQueue::defaultPrinter())));
    bool chosen = false;
    const QString printer = QInputDialog::getItem(this, tr("Imprimir todos"),
        tr("Um relatório por vendedor com itens no período, na impressora:"), printers, current,
        false, &chosen);
    if (chosen && !printer.isEmpty())
        printAll(printer);
}

// Prints one report per salesperson with items, then sorts the results into sent, failed and not
// reached. The outcomes are matched to the salespeople by position, so both lists must keep the
// same order.
std::vector<ReportBatch::Outcome> SummaryWindow::printAll(const QString &printer)
{
    const SalesSummary &s = summary();
    const std::vector<ReportBatch::Salesperson> salespeople = ReportBatch::withItems(s);
    std::vector<ReportBatch::Outcome> outcomes;
    bool cancelled = false;
    {
        // A session of its own, so that the main window's list stays as it is.
        SalesSession batch(m_session.settings());
        QProgressDialog progress(
            tr("Imprimindo os relatórios…"), tr("Cancelar"), 0, int(salespeople.size()), this);
        progress.setWindowTitle(tr("Imprimir todos"));
        // Events are processed between reports; the modal dialog keeps the user from starting
        // other commands meanwhile.
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(0);
        // With automatic closing and resetting off, reaching the maximum does not hide the dialog;
        // it is closed explicitly after the run.
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        progress.setValue(0);
        // The position counts from 0, so the first of 5 reports reads "1 de 5" while the bar
        // stands at 0, showing reports finished.
        const auto step = [&](int position, const ReportBatch::Salesperson &who) {
            progress.setLabelText(tr("Relatório %1 de %2: %3")
                                      .arg(position + 1)
                                      .arg(salespeople.size())
                                      .arg(ReportBatch::label(who)));
            progress.setValue(position);
            // Lets a click on "Cancelar" arrive before the flag is read. Cancelling is looked at
            // only here, so a report already being delivered is not interrupted.
            QCoreApplication::processEvents();
            cancelled = progress.wasCanceled();
            return !cancelled;
        };
        const auto deliver = [&](const ReportBatch::Salesperson &who, TRDprint &engine,
                                 const std::shared_ptr<ReportPages> &pages) {
            QList<int> allPages;
            // Pages count from 1. A last page of 3 gives 1, 2, 3; a last page of 0 still gives
            // page 1, so the list is never empty.
            for (int page = 1; page <= std::max(pages->lastPage(), 1); ++page)
                allPages << page;
            ReportPrinter::print(*pages, engine.settings, printer,
                PrinterMapping::familyOf(printer, engine.settings.Mapeamento), allPages);
            // Reached only when printing returned normally; a throw skips the signal.
            Q_EMIT reportSent(who.code);
        };
        outcomes = ReportBatch::run(
            batch, salespeople, s.firstDay(), s.lastDay(), s.filterPosition(), deliver, step);
        progress.setValue(int(salespeople.size()));
        // The block ends here, so the dialog and the batch's own session are gone before the
        // result message opens.
        progress.close();
    }

    QStringList sent, failed, left;
    for (const ReportBatch::Outcome &outcome : outcomes) {
        if (outcome.delivered)
            sent << ReportBatch::label(outcome.salesperson);
        else
            failed << tr("%1: %2").arg(ReportBatch::label(outcome.salesperson), outcome.failure);
    }
    // Salespeople beyond the last outcome were never reached: with 3 outcomes for 5 salespeople,
    // indexes 3 and 4 are listed.
    for (size_t i = outcomes.size(); i < salespeople.size(); ++i)
        left << ReportBatch::label(salespeople[i]);
    QString text = tr("Enviados para %1: %2 de %3 relatórios.")
                       .arg(printer)
                       .arg(sent.size())
                       .arg(salespeople.size());
    if (!sent.isEmpty())
        text += QStringLiteral("\n\n") + tr("Enviados:") + QLatin1Char('\n')
            + sent.join(QLatin1Char('\n'));
    if (!failed.isEmpty())
        text += QStringLiteral("\n\n") + tr("Com falha:") + QLatin1Char('\n')
            + failed.join(QLatin1Char('\n'));
    // The run may have stopped short without a cancel, so the heading mentions cancelling only
    // when the flag is set.
    if (!left.isEmpty())
        text += QStringLiteral("\n\n")
            + (cancelled ? tr("Não enviados (impressão cancelada):") : tr("Não enviados:"))
            + QLatin1Char('\n') + left.join(QLatin1Char('\n'));
    QMessageBox box(
        failed.isEmpty() && left.isEmpty() ? QMessageBox::Information : QMessageBox::Warning,
        tr("Imprimir todos"), text, QMessageBox::Ok, this);
    box.exec();
    return outcomes;
}

void SummaryWindow::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget does not close on Esc as a dialog does. The main window's application-wide
    // filter takes Esc only for its own widgets, so the key still arrives here. With a modifier
    // held, it goes to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Sobrela
