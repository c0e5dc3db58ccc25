#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableView;

namespace Sobrela {

class JournalItemListModel;
class JournalRunListModel;
class PriceJournal;

// "Histórico": the journal's runs, newest first, and the items of the run
// chosen, with "Desfazer" for the whole run or the items selected. After an
// undo it reloads and calls `afterUndo` (the main window's search); what the
// undo left alone, changed since, is listed under the lists.
class HistoryWindow : public QDialog
{
    Q_OBJECT
public:
    HistoryWindow(QWidget *owner, PriceJournal &journal, std::function<void()> afterUndo);

    // Reads the runs afresh; errors go to the error box.
    void reload();

private:
    void showRunItems();
    void undoRun();
    void undoSelectedItems();
    void undo(const QSet<qint64> &onlyItems);
    qint64 currentRun() const;

    PriceJournal &m_journal;
    std::function<void()> m_afterUndo;
    JournalRunListModel *m_runs;
    JournalItemListModel *m_items;
    QTableView *m_runView;
    QTableView *m_itemView;
    QPushButton *m_undoRun;
    QPushButton *m_undoItems;
    QLabel *m_outcome;
};

} // namespace Sobrela
