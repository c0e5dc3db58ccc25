/*
 * Shows two linked lists, where the current row of the upper one decides what the lower one holds,
 * and runs undos from them. A run is tracked by its journal id and not by its row, so the choice
 * survives a refill. Both undo buttons end in undo(), where an empty set of codes means the whole
 * run. Reads and undos of the journal go through ErrorBox::guard(), so a failure is shown and the
 * window stays usable.
 */
#include "HistoryWindow.h"

#include "core/journal/JournalItemListModel.h"
#include "core/journal/JournalRunListModel.h"
#include "core/journal/PriceJournal.h"
#include "gui/common/ErrorBox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace Sobrela {

namespace {

// Builds a read-only list that selects whole rows; the selection mode is left to the caller. The
// parent owns the view, while the model keeps its own parent.
QTableView *listView(QWidget *parent, QAbstractItemModel *model, const QString &name)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setVisible(false);
    // Lines as high as the text needs, as in the main window's grid.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setWordWrap(false);
    return view;
}

} // namespace

// The journal is held by reference and must outlive the window. The closing reload() reaches
// showRunItems(), which touches both views and both undo buttons, so it has to come after they are
// built.
HistoryWindow::HistoryWindow(QWidget *owner, PriceJournal &journal, std::function<void()> afterUndo)
    : QDialog(owner)
    , m_journal(journal)
    , m_afterUndo(std::move(afterUndo))
    , m_runs(new JournalRunListModel(this))
    , m_items(new JournalItemListModel(this))
{
    setObjectName(QStringLiteral("frmHistorico"));
    setWindowTitle(tr("Histórico"));
    resize(980, 560);

    auto *layout = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_runView = listView(splitter, m_runs, QStringLiteral("gridExecucoes"));
    // Every caption whole: the run list scrolls rather than cut its last one.
    m_runView->horizontalHeader()->setStretchLastSection(false);
    m_runView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_itemView = listView(splitter, m_items, QStringLiteral("gridItens"));
    m_itemView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    m_outcome = new QLabel(this);
    m_outcome->setObjectName(QStringLiteral("lblResultado"));
    m_outcome->setWordWrap(true);
    m_outcome->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_outcome);

    auto *buttons = new QHBoxLayout;
    m_undoRun = new QPushButton(tr("Desfazer execução"), this);
    m_undoRun->setObjectName(QStringLiteral("btnDesfazerExecucao"));
    m_undoItems = new QPushButton(tr("Desfazer itens selecionados"), this);
    m_undoItems->setObjectName(QStringLiteral("btnDesfazerItens"));
    auto *close = new QPushButton(tr("Fechar"), this);
    close->setObjectName(QStringLiteral("btnFechar"));
    buttons->addWidget(m_undoRun);
    buttons->addWidget(m_undoItems);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // This selection model was made by setModel() in listView(); setting another model on the view
    // later would replace it and lose this connection.
    connect(m_runView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &HistoryWindow::showRunItems);
    connect(m_undoRun, &QPushButton::clicked, this, &HistoryWindow::undoRun);
    connect(m_undoItems, &QPushButton::clicked, this, &HistoryWindow::undoSelectedItems);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    reload();
}

void HistoryWindow::reload()
{
    // Taken before the refill, since a new run at the top moves the others down a row.
    const qint64 chosen = currentRun();
    ErrorBox::guard(this, [this] { m_runs->setRuns(m_journal.runs()); });
    // Row 0 is the fallback when nothing was chosen or the chosen id is no longer listed.
    int row = 0;
    for (int r = 0; r < m_runs->rowCount(); ++r) {
        if (m_runs->run(r).id == chosen)
            row = r;
    }
    if (m_runs->rowCount() > 0)
        m_runView->setCurrentIndex(m_runs->index(row, 0));
    m_runView->resizeColumnsToContents();
    // Called directly because currentRowChanged does not come in every case, for instance when the
    // list is empty; items and buttons must match the current run even then.
    showRunItems();
}

qint64 HistoryWindow::currentRun() const
{
    const QModelIndex current = m_runView->currentIndex();
    // 0 stands for no run, which is why the callers test for ids above 0.
    return current.isValid() ? m_runs->run(current.row()).id : 0;
}

void HistoryWindow::showRunItems()
{
    const qint64 run = currentRun();
    // Emptied first, so that a failed read leaves no items of the previous run under the new one.
    m_items->setItems({});
    if (run > 0)
        ErrorBox::guard(this, [this, run] { m_items->setItems(m_journal.items(run)); });
    m_itemView->resizeColumnsToContents();
    m_undoRun->setEnabled(run > 0);
    m_undoItems->setEnabled(run > 0);
}

void HistoryWindow::undoRun()
{
    undo({});
}

void HistoryWindow::undoSelectedItems()
{
    QSet<qint64> codes;
    for (const QModelIndex &index : m_itemView->selectionModel()->selectedRows())
        codes.insert(index.data(JournalItemListModel::CodItemRole).toLongLong());
    // An empty set must not reach undo(), which would take it as the whole run.
    if (codes.isEmpty()) {
        m_outcome->setText(tr("Selecione os itens a desfazer."));
        return;
    }
    undo(codes);
}

void HistoryWindow::undo(const QSet<qint64> &onlyItems)
{
    const qint64 run = currentRun();
    if (run <= 0)
        return;
    // Stays false when the journal throws, as the assignment after the call is then skipped. The
    // error box has been shown by that time, and the lists and the last outcome stay as they were.
    bool done = false;
    PriceJournal::UndoResult result;
    ErrorBox::guard(this, [&] {
        result = m_journal.undo(run, onlyItems);
        done = true;
    });
    if (!done)
        return;
    // tr() fills %n with the number of restored prices; %1 is left for arg() to fill with the
    // run's id.
    QString text = tr("Execução %1 desfeita: %n preço(s) restaurado(s).", nullptr,
        static_cast<int>(result.restored.size()))
                       .arg(run);
    if (!result.leftAlone.isEmpty()) {
        QStringList codes;
        for (const PriceJournal::Item &item : result.leftAlone)
            codes << QString::number(item.coditem);
        text += QLatin1Char(' ')
            + tr("Deixados como estão, por terem sido alterados depois (ou não existirem mais): "
                 "itens %1.")
                  .arg(codes.join(QStringLiteral(", ")));
    }
    m_outcome->setText(text);
    // The lists are refreshed before the callback, which may be empty and is called only after an
    // undo that did not throw.
    reload();
    if (m_afterUndo)
        m_afterUndo();
}

} // namespace Sobrela
